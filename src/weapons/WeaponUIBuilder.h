#pragma once
// The heads-up widgets every gun template carries (also those only bots and copies wield, which drop
// them when first selected): a screen canvas under the gun with
//   "Ammo"/"Count" and "Ammo"/"Icon"   rounds left as a number, and the gun's picture draining as a fill
//   "Crosshair" with "Top", "Bottom", "Left", "Right"   the normal crosshair's four lines
//   "Scope"            the scope overlay (inactive)
//   "OutOfRange"       the out-of-range notice (inactive)
//   "HitMarker"        the hit marker; its animator's "GoInFadeOut" flashes it
//   "Charge"           the charge ring of a charge-shot gun (absent from other guns' view: inactive)
//   "Flash"            the scope's white flash; its animator's "Flash" fades it out
// Nothing here takes touches, so the widgets never block the touch controls below them.
#include "platform/anim/AnimatorController.h"
#include "platform/core/Component.h"
#include "weapons/WeaponDefinition.h"

namespace zt {

class GameObject;
class WeaponUIManager;

/// Builds the widgets under `gun` for a gun of these values.
WeaponUIManager* buildWeaponUI(GameObject& gun, const WeaponDefinition& weapon);

/// The hit marker's animator: "Hidden" (default), "GoInFadeOut" (0.3 s flash of the "alpha" curve).
ControllerPtr hitMarkerController();
/// The scope flash's animator: "Idle" (default), "Flash" (0.2 s fade of the "alpha" curve).
ControllerPtr scopeFlashController();

/// Drives the CanvasGroup alpha on its object from its animator's "alpha" curve, after each animation
/// update (so a widget's fade is an ordinary animator state).
class AnimatedAlpha : public Component {
  protected:
    void onAfterAnimation() override;
};

}  // namespace zt
