#pragma once
// Roaming: walk to a waypoint of the map, drawn from the main set or, less often, from the rare set,
// with a random offset and a walking speed drawn for the leg. The state every bot starts in and returns
// to; hands over to LookAround on arrival and to the combat states when shot or when it sees an enemy.
#include <glm/glm.hpp>

#include "bots/FiniteState.h"
#include "platform/core/GameObject.h"

namespace zt {

class WanderWP : public FiniteState {
  public:
    /// Also takes the waypoint sets of the scene's MapInfo (looked up once, when the bot is created).
    void initializeState(FSMhuman* _fsm) override;
    void enter() override;
    void update() override;
    void fixedUpdate() override;
    void checkConditions() override;

    /// Lowest and highest walking speed factor of a leg.
    float minSpeedFactor = 0.6f;
    float maxSpeedFactor = 1.0f;
    /// Radius of the random horizontal offset around the chosen waypoint (world units).
    float variationRadius = 2.0f;
    /// Chance of drawing from the main set (0 to 1).
    float mainProbability = 0.8f;

    float currentSpeedFactor() const { return speedFactor; }
    /// The destination of the current leg (the zero vector when the last draw found no navigation mesh).
    glm::vec3 currentTarget() const { return target; }
    GameObject* mainSet() const { return mainWP.get(); }
    GameObject* rareSet() const { return rareWP.get(); }

  private:
    float speedFactor = 1.0f;
    Handle<GameObject> mainWP;
    Handle<GameObject> rareWP;
    glm::vec3 target{0};
    bool warnedBadSet = false;
};

}  // namespace zt
