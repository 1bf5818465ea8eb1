#pragma once
// One finger on the screen as the input snapshot of a frame reports it. Positions are pixels of the
// drawable surface with the origin at the bottom left and y up.
#include <glm/glm.hpp>

namespace zt {

enum class TouchPhase : uint8_t {
    began,       ///< went down since the previous frame
    moved,       ///< moved since the previous frame
    stationary,  ///< held without moving
    ended,       ///< lifted since the previous frame (reported once, then gone)
    canceled     ///< taken away by the system (focus lost, app paused); reported once, then gone
};

struct Touch {
    int fingerId = 0;            ///< small number, stable while the finger is down, reused afterwards
    glm::vec2 position{0};       ///< pixels, bottom-left origin
    glm::vec2 deltaPosition{0};  ///< movement since the previous frame (0 in the frame it began)
    TouchPhase phase = TouchPhase::began;
    bool fromMouse = false;  ///< the mouse's left button acting as a finger
};

}  // namespace zt
