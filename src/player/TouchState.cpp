/*
 * Copies the touch hub's current fields into a plain struct; without a hub it returns false before
 * writing anything, so callers have to check the result before using the values.
 */
#include "player/TouchState.h"

#include "player/MobileInputSwitch.h"

namespace zt {

bool readTouchState(TouchState& out) {
    const MobileInputSwitch* hub = MobileInputSwitch::instance();
    if (!hub) return false;
    out.leftScreenAxis = hub->leftScreenAxis;
    out.rightScreenAxis = hub->rightScreenAxis;
    out.jumpButtonDown = hub->jumpButtonDown;
    out.shotButtonPressed = hub->shotButtonPressed;
    out.reloadButtonDown = hub->reloadButtonDown;
    out.changeWeaponButtonDown = hub->changeWeaponButtonDown;
    out.aimButtonDown = hub->aimButtonDown;
    return true;
}

}  // namespace zt
