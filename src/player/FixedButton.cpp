/*
 * Combines pointer events, kept in two flags, with key and mouse state polled whenever the button
 * is read.
 */
#include "player/FixedButton.h"

#include "platform/input/Input.h"

namespace zt {

namespace {
bool bindingHeld(KeyCode key, MouseButton mouse) {
    if (key != KeyCode::none && Input::key(key)) return true;
    return mouse != MouseButton::none && Input::capturedMouseButton(mouse);
}
bool bindingWentDown(KeyCode key, MouseButton mouse) {
    if (key != KeyCode::none && Input::keyDown(key)) return true;
    return mouse != MouseButton::none && Input::capturedMouseButtonDown(mouse);
}
}  // namespace

bool FixedButton::pressed() const {
    return _pressed || bindingHeld(_key, _mouseButton);
}

bool FixedButton::down() const {
    return _down || bindingWentDown(_key, _mouseButton);
}

void FixedButton::onPointerDown(ui::PointerEventData&) {
    _pressed = true;
    _down = true;
    // Waiting for the end of the frame lets components that tick later in this frame still see the
    // press.
    startRoutine(downFalse());
}

void FixedButton::onPointerUp(ui::PointerEventData&) {
    // _down is left alone, so a tap that starts and ends within one frame still counts.
    _pressed = false;
}

Routine FixedButton::downFalse() {
    co_await endOfFrame();
    _down = false;
}

}  // namespace zt
