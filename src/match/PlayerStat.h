#pragma once
// One scoreboard row: the fighter it counts for, its kills and deaths, and its on-screen element, whose
// texts follow the counts.
#include <memory>

#include "platform/core/Object.h"

namespace zt {

class Character;
class PlayerStatUI;

class PlayerStat {
  public:
    /// Sets the element's nickname text, then the deaths and the kills.
    PlayerStat(Character* character, int kills, int deaths, PlayerStatUI* ui);

    Handle<Character> character;
    /// The fighter's id, kept when the fighter is gone (the master's bots go when the match ends).
    int characterId = 0;
    /// The row's element; its scene object is destroyed when the row is removed.
    Handle<PlayerStatUI> ui;

    int kills() const { return _kills; }
    /// Stores the count and, if the element still exists, shows it.
    void kills(int value);
    int deaths() const { return _deaths; }
    void deaths(int value);

  private:
    int _kills = 0;
    int _deaths = 0;
};

}  // namespace zt
