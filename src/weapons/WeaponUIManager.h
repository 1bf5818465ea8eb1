#pragma once
// The widgets one gun shows on the heads-up display. They are children of the gun, so they show only
// while the gun is the selected one; only the gun itself drives them.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace zt {

class WeaponUIManager : public Component {
  public:
    /// Rounds left, as a decimal number.
    Handle<ui::Text> currentAmmoText;
    /// Fill: rounds left / magazine.
    Handle<ui::Image> currentAmmoIcon;
    /// The scope overlay.
    Handle<GameObject> sniperCrosshair;
    /// The normal crosshair.
    Handle<GameObject> baseCrosshair;
    /// Shown while the enemy under the crosshair is beyond the gun's range.
    Handle<GameObject> outOfRangeText;
    /// The hit marker; its animator has the state "GoInFadeOut".
    Handle<GameObject> targetHit;
    /// Fill: the charge of a charge-shot gun.
    Handle<ui::Image> chargeShotIndicator;
    /// The scope's flash; its animator has the state "Flash".
    Handle<ui::Image> flashEffect;
};

}  // namespace zt
