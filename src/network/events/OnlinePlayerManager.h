#pragma once
// The fighter class of a copy of another member's fighter. Damage dealt to the copy is not applied here: it
// goes to the fighter's owner as a remote call, and the shooter sees the damage number at once; the copy's
// health follows when the owner's next stream record arrives.
#include "match/Character.h"
#include "platform/core/Templates.h"

namespace zt {

class OnlinePlayerManager : public Character {
  public:
    OnlinePlayerManager() { type = CharacterType::inactiveThirdPerson; }

    void getDamage(int damage, Character* shooter) override;
    void die(Character* shooter) override;
    /// A copy's immortality is its owner's: it lasts while the owner's stream says so.
    bool holdsImmortality() const override { return true; }
};

/// Defines (or replaces) the template "OnlinePlayer": the copy of another member's fighter as the spawn
/// event creates it. The procedural fighter body with its third-person animator and floating label, a
/// capsule mover on the layer "Character", health, the networked view with the state stream, an empty gun
/// set (the weapon event equips it), the third-person animation driver, and this class as its fighter.
TemplateRef defineOnlinePlayerTemplate();

}  // namespace zt
