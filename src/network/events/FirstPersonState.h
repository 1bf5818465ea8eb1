#pragma once
// What the state stream reads from the local player's first-person controller, which lives above the network
// layer: the controller implements this and the stream finds it on the player's scene object.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace zt {

class FirstPersonState {
  public:
    virtual ~FirstPersonState() = default;
    /// This physics step's movement input: x sideways, y forward, length at most 1.
    virtual glm::vec2 movementInput() const = 0;
    /// The look's target rotation of the first-person camera (its pitch).
    virtual glm::quat cameraTargetRotation() const = 0;
};

}  // namespace zt
