#include "player/FixedTouchField.h"

#include "platform/core/Time.h"
#include "platform/input/Input.h"

namespace zt {

void FixedTouchField::refresh() {
    const uint64_t frame = Time::current().frameCount();
    if (frame == _refreshedFrame) return;
    _refreshedFrame = frame;
    const std::vector<Touch>& touches = Input::touches();
    if (Pressed) {
        // The tracked finger (the last match if several), or an empty touch that has just begun.
        Touch touch;
        touch.phase = TouchPhase::began;
        for (const Touch& t : touches)
            if (t.fingerId == touchId) touch = t;
        TouchDist = touch.deltaPosition;
        // A cancelled touch lets go like an ended one: the platform may give its id to the next finger,
        // which must not steer the view from wherever it lands.
        if (touch.phase == TouchPhase::ended || touch.phase == TouchPhase::canceled) Pressed = false;
        return;
    }
    const int half = Input::screenWidth() / 2;
    for (const Touch& t : touches) {
        if (t.phase == TouchPhase::began && t.position.x > static_cast<float>(half)) {
            touchId = t.fingerId;
            Pressed = true;
            break;
        }
    }
    TouchDist = glm::vec2(0);
}

}  // namespace zt
