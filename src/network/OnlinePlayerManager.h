#pragma once
// The fighter class of a copy of another member's fighter. Damage dealt to the copy is not applied here: it
// goes to the fighter's owner as a remote call, and the shooter sees the damage number at once; the copy's
// health follows when the owner's next stream record arrives.
#include "match/Character.h"

namespace zt {

class OnlinePlayerManager : public Character {
  public:
    OnlinePlayerManager() { type = CharacterType::inactiveThirdPerson; }

    void getDamage(int damage, Character* shooter) override;
    void die(Character* shooter) override;
};

}  // namespace zt
