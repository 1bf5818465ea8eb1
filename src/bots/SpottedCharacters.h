#pragma once
// What a bot's perception reports about one enemy, and what its state machine keeps as the current
// target: the fighter, the aim point chosen on it and the distance from the bot's viewpoint to that
// point when the record was made (0 for a record made from a shooter). A record never changes; the
// machine replaces it. Both references are generation-checked, so a record outlives its fighter safely.
#include "match/Character.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

namespace zt {

class SpottedCharacters {
  public:
    SpottedCharacters() = default;
    SpottedCharacters(Character* c, GameObject* bs, float d) : character(c), bestSpotPoint(bs), distance(d) {}

    /// The enemy fighter; converts to false once its scene object was destroyed.
    Handle<Character> getCharacter() const { return character; }
    /// The aim point to aim at (a child of the fighter's spotPoints).
    Handle<GameObject> getBestSpot() const { return bestSpotPoint; }
    float getDistance() const { return distance; }

  private:
    Handle<Character> character;
    Handle<GameObject> bestSpotPoint;
    float distance = 0;
};

}  // namespace zt
