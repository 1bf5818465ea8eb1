#pragma once
// A banner advertisement for one placement, size and screen position. Loading it asks the service for a
// creative; once loaded, it shows itself (a new load replaces what it shows). Destroying it, or
// releasing the last reference to it, removes it from the screen.
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "platform/adservice/AdTypes.h"
#include "platform/core/Object.h"
#include "platform/core/Signal.h"

namespace zt {
class GameObject;
}

namespace zt::ads {

class BannerView : public std::enable_shared_from_this<BannerView> {
  public:
    /// Banners are shared: the service's answer keeps a banner alive only while somebody holds it.
    static std::shared_ptr<BannerView> create(std::string placement, AdSize size, AdPosition position);
    ~BannerView();
    BannerView(const BannerView&) = delete;
    BannerView& operator=(const BannerView&) = delete;

    Signal<> onAdLoaded;
    Signal<const AdError&> onAdFailedToLoad;

    /// Asks for a creative. Ignored once destroyed.
    void loadAd(const AdRequest& request);
    void show();
    void hide();
    /// Removes the banner from the screen for good; later loads are ignored.
    void destroy();

    const std::string& placement() const { return _placement; }
    AdSize size() const { return _size; }
    AdPosition position() const { return _position; }
    bool isLoaded() const { return _creative.has_value(); }
    bool isShowing() const;
    bool isDestroyed() const { return _destroyed; }
    const AdCreative* creative() const { return _creative ? &*_creative : nullptr; }
    /// The banner's canvas while it is on screen, or null.
    GameObject* view() const;

  private:
    BannerView(std::string placement, AdSize size, AdPosition position);
    void answered(const std::variant<AdCreative, AdError>& answer);
    void removeView();

    std::string _placement;
    AdSize _size;
    AdPosition _position;
    std::optional<AdCreative> _creative;
    Handle<GameObject> _view;
    bool _hidden = false;
    bool _destroyed = false;
};

}  // namespace zt::ads
