#pragma once
// Standing fight: the bot halts, swings its look point onto the target's aim point with a lag that
// shortens the longer the target stays out of reach, and fires whenever its line of fire rests on an
// enemy. The look point's speed is reactivityFactor × e^t, t counted from the entry; whenever the look
// point comes within 1 unit of the aim point the clock is set back so that the speed drops to
// minReactivity and grows again from there.
#include <glm/glm.hpp>

#include "bots/FiniteState.h"
#include "platform/core/GameObject.h"

namespace zt {

class Attack : public FiniteState {
  public:
    void enter() override;
    void update() override;
    void fixedUpdate() override;
    void checkConditions() override;
    /// Clears isShooting, then the base exit.
    void exit() override;

    /// The look point's speed at the start of the attack, and the scale of its growth (units/s, > 0).
    float reactivityFactor = 2.0f;
    /// The look point's speed right after it came close to the aim point (units/s, > 0).
    float minReactivity = 1.0f;

    GameObject* aimPoint() const { return target.get(); }
    glm::vec3 lookPoint() const { return targetFollower; }
    float lookPointSpeed() const { return reactivityDelta; }
    float growthStart() const { return startTime; }

  private:
    Handle<GameObject> target;
    glm::vec3 targetFollower{0};
    float reactivityDelta = 0;
    float startTime = 0;
};

}  // namespace zt
