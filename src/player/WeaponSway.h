#pragma once
// Moves the first-person gun a little with the look drag and lets it settle back when the finger stops. While
// aiming the gun stays at rest; while the player is dead or input is paused it does not move.
#include <glm/glm.hpp>

#include "platform/core/Component.h"

namespace zt {

class WeaponSway : public Component {
  public:
    // Set on the template.
    /// Look drag (pixels) to offset factor.
    float amount = 0.0f;
    /// Speed of following.
    float smoothAmount = 0.0f;
    /// Largest offset on either axis.
    float maxAmount = 0.0f;
    /// Resting local position, taken when the sway starts.
    glm::vec3 initialPosition{0};

  protected:
    void onStart() override;
    void onFrame() override;
};

}  // namespace zt
