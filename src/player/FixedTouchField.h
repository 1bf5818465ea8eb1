#pragma once
// The look area: the right half of the screen. It follows one finger from the frame it begins there to the
// frame it ends or is cancelled, and reports that finger's movement each frame in screen pixels.
//
// The hub reads the field in its own frame tick, and the field may come after it in the tick order (a
// layout creates the hub first): the hub then brings the field up to date itself, so the drag it copies is
// always this frame's, never the previous one's. The field does its work once per frame either way.
#include <cstdint>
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

    /// Reads this frame's touches, once per frame: later calls in the same frame change nothing.
    void refresh();

  protected:
    void onFrame() override { refresh(); }

  private:
    uint64_t _refreshedFrame = ~uint64_t{0};
};

}  // namespace zt
