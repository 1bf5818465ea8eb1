/*
 * Answers static input queries by asking the current InputSystem, looked up afresh on every call,
 * and falls back to empty, false or zero when there is none. Screen sizes come from Screen
 * instead, and the cursor lock is a flag kept here.
 */
#include "platform/input/Input.h"

#include "platform/input/InputSystem.h"
#include "platform/render/Screen.h"

namespace zt {

namespace {
// The getters that return references need objects that outlive the call when no service exists.
const std::vector<Touch> kNoTouches;
const std::vector<KeyCode> kNoKeys;
const std::string kNoText;
}  // namespace

const std::vector<Touch>& Input::touches() {
    const InputSystem* s = InputSystem::current();
    return s ? s->touches() : kNoTouches;
}
int Input::screenWidth() {
    return Screen::width();
}
int Input::screenHeight() {
    return Screen::height();
}

bool Input::key(KeyCode k) {
    const InputSystem* s = InputSystem::current();
    return s && s->key(k);
}
bool Input::keyDown(KeyCode k) {
    const InputSystem* s = InputSystem::current();
    return s && s->keyDown(k);
}
bool Input::keyUp(KeyCode k) {
    const InputSystem* s = InputSystem::current();
    return s && s->keyUp(k);
}
bool Input::mouseButton(MouseButton b) {
    const InputSystem* s = InputSystem::current();
    return s && s->mouseButton(b);
}
bool Input::mouseButtonDown(MouseButton b) {
    const InputSystem* s = InputSystem::current();
    return s && s->mouseButtonDown(b);
}
bool Input::mouseButtonUp(MouseButton b) {
    const InputSystem* s = InputSystem::current();
    return s && s->mouseButtonUp(b);
}
// Needs mouse look to be on at the time of asking too: once it is switched off this answers false,
// even if the button is still held.
bool Input::capturedMouseButton(MouseButton b) {
    const InputSystem* s = InputSystem::current();
    return s && s->mouseLook() && s->capturedMouseButton(b);
}
bool Input::capturedMouseButtonDown(MouseButton b) {
    const InputSystem* s = InputSystem::current();
    return s && s->mouseLook() && s->capturedMouseButtonDown(b);
}
glm::vec2 Input::mousePosition() {
    const InputSystem* s = InputSystem::current();
    return s ? s->mousePosition() : glm::vec2(0);
}
glm::vec2 Input::mouseLookDelta() {
    const InputSystem* s = InputSystem::current();
    return s ? s->mouseLookDelta() : glm::vec2(0);
}
bool Input::mouseLook() {
    const InputSystem* s = InputSystem::current();
    return s && s->mouseLook();
}
// Without a service the request is dropped, not remembered for a later one.
void Input::mouseLook(bool value) {
    if (InputSystem* s = InputSystem::current()) s->mouseLook(value);
}
namespace {
// Kept apart from the input service, so the value survives when a service is destroyed or
// replaced.
bool gCursorLocked = false;
}
bool Input::cursorLocked() {
    return gCursorLocked;
}
void Input::cursorLocked(bool value) {
    gCursorLocked = value;
}

const std::string& Input::textInput() {
    const InputSystem* s = InputSystem::current();
    return s ? s->textInput() : kNoText;
}
const std::vector<KeyCode>& Input::keyPresses() {
    const InputSystem* s = InputSystem::current();
    return s ? s->keyPresses() : kNoKeys;
}

}  // namespace zt
