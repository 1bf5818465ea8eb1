#pragma once
// How a fighter's weapon set tells the room which catalogue gun one of this member's fighters now
// carries. The scene's match-event component (above the weapons layer) implements this; the weapon set
// finds it in the scene by this type.

namespace zt {

class WeaponPickSender {
  public:
    virtual ~WeaponPickSender() = default;
    /// `weaponIndex` is the gun's index in the catalogue's joined list, `characterID` the fighter's id.
    virtual void sendInitializeWeapon(int weaponIndex, int characterID) = 0;
};

}  // namespace zt
