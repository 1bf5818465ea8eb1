#include "player/FixedButton.h"

#include "platform/input/Input.h"

namespace zt {

namespace {
bool bindingHeld(Key key, MouseButton mouse) {
    if (key != Key::none && Input::key(key)) return true;
    return mouse != MouseButton::none && Input::mouseLook() && Input::mouseButton(mouse);
}
bool bindingWentDown(Key key, MouseButton mouse) {
    if (key != Key::none && Input::keyDown(key)) return true;
    return mouse != MouseButton::none && Input::mouseLook() && Input::mouseButtonDown(mouse);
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
    startRoutine(downFalse());
}

void FixedButton::onPointerUp(ui::PointerEventData&) {
    _pressed = false;
}

Routine FixedButton::downFalse() {
    co_await endOfFrame();
    _down = false;
}

}  // namespace zt
