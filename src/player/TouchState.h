#pragma once
// This frame's copies of the touch hub's fields, for readers that must not see the hub's header: the
// animation clips' keyframe template and the input module's key enumeration share the name zt::Key, so
// one translation unit cannot include both the animator and the touch widgets.
#include <glm/glm.hpp>

namespace zt {

struct TouchState {
    glm::vec2 leftScreenAxis{0};
    glm::vec2 rightScreenAxis{0};
    bool jumpButtonDown = false;
    bool shotButtonPressed = false;
    bool reloadButtonDown = false;
    bool changeWeaponButtonDown = false;
    bool aimButtonDown = false;
};

/// The live hub's fields; false (and `out` untouched) when there is no hub.
bool readTouchState(TouchState& out);

}  // namespace zt
