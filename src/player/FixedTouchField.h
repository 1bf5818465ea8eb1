#pragma once
// The look area: the right half of the screen. It follows one finger from the frame it begins there to the
// frame it ends, and reports that finger's movement each frame in screen pixels.
#include <glm/glm.hpp>

#include "platform/core/Component.h"

namespace zt {

class FixedTouchField : public Component {
  public:
    /// The tracked finger's movement since the previous frame (pixels); zero while none is tracked.
    glm::vec2 TouchDist{0};
    /// The platform's finger id of the tracked touch.
    int touchId = 0;
    /// A finger is being tracked.
    bool Pressed = false;

  protected:
    void onFrame() override;
};

}  // namespace zt
