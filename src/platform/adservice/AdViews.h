#pragma once
// How a loaded advertisement is drawn: on its own screen canvas above every game canvas. The canvases
// carry no canvas group, so a game screen that locks the other canvases never locks an advertisement.
// They survive scene loads; their owners remove them.
#include <functional>

#include "platform/adservice/AdTypes.h"

namespace zt {
class GameObject;
}

namespace zt::ads {

/// Canvas units per point of an ad size: a landscape phone is about 360 points high, the screen
/// canvases 1080 units.
inline constexpr float kUnitsPerPoint = 3.0f;
inline constexpr int kBannerSortingOrder = 900;
inline constexpr int kInterstitialSortingOrder = 1000;

/// A banner of `size` points centred at the top or bottom edge.
GameObject* buildBannerView(const AdCreative& creative, AdSize size, AdPosition position);
/// A full-screen advertisement that takes every touch, with a close control that calls `onClose`.
GameObject* buildInterstitialView(const AdCreative& creative, std::function<void()> onClose);

}  // namespace zt::ads
