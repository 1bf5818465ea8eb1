#pragma once
// Walk to where the target (or the fighter that shot the bot) stood when the chase began, firing at any
// enemy that crosses the line of fire on the way, until an enemy close enough to attack is seen, the
// destination is reached, or the target dies. A hit restarts the chase toward the shooter.
#include <glm/glm.hpp>

#include "bots/FiniteState.h"

namespace zt {

class Chase : public FiniteState {
  public:
    /// Leaves at once (toward WanderWP, without running update) when the target fighter is gone.
    void enter() override;
    void update() override;
    void fixedUpdate() override;
    void checkConditions() override;

    /// Walking speed factor while chasing.
    float speedFactor = 1.0f;

    /// The destination of the chase: the target fighter's position at entry.
    glm::vec3 destination() const { return target; }

  private:
    glm::vec3 target{0};
};

}  // namespace zt
