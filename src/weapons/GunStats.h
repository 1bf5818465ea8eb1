#pragma once
// What a gun does, as the catalogue gives it: the same numbers in the file's entry, the resolved
// definition and the built gun, with one set of defaults (those of a gun made without the catalogue),
// and the damage arithmetic every reader of them shares.
#include "network/contract/GunHit.h"

namespace zt {

struct GunStats {
    /// Damage of one body hit.
    int damage = 0;
    /// Rounds in a full magazine.
    int magazine = 0;
    /// Seconds a reload takes (above 0); the reload animation runs at 1 / reloadDuration.
    float reloadDuration = 1.0f;
    /// Aiming divides the field of view by this and multiplies look sensitivity by its inverse.
    float aimZoom = 1.0f;
    /// While aiming: a scope overlay instead of the crosshair, and the wielder's models hidden.
    bool hasSniperCrosshair = false;
    /// Automatic fire must charge the gun before a shot goes off.
    bool chargeShotWeapon = false;
    /// Base inaccuracy; the unit is the wielder's (viewport fraction for the player, metres for bots).
    float spread = 0.0f;
    /// Kick of one shot, handed to the first-person look.
    float recoil = 0.0f;
    /// Damage factor of a head shot.
    float headShotMultiplier = 1.0f;
    /// Seconds between two shots; also the time a charge-shot gun needs to charge fully.
    float fireRate = 0.1f;
    /// Metres a shot's ray reaches.
    float range = 100.0f;

    /// The most one hit of this gun can deal: a body hit or a head shot, whichever is more.
    int mostDamageOfOneHit() const;
};

inline int GunStats::mostDamageOfOneHit() const {
    return zt::mostDamageOfOneHit(damage, headShotMultiplier);
}

}  // namespace zt
