/*
 * Answers game code's input questions by passing each one to the live InputSystem, so the answers
 * come from the snapshot that service holds. The service is looked up again on every call, because
 * it may be absent or replaced between calls. Two settings live here instead and work without a
 * service: the pretended device and the cursor lock request. Device and quit answers depend on the
 * platform the program is built for.
 */
#include "platform/input/Input.h"

#include "platform/core/Log.h"
#include "platform/input/InputSystem.h"
#include "platform/render/Screen.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <optional>

namespace zt {

namespace {
// These empty results have static lifetime because the accessors below return references, and a
// local would be gone before the caller read it.
const std::vector<Touch> kNoTouches;
std::optional<Input::Device> gPretended;
const std::vector<KeyCode> kNoKeys;
const std::string kNoText;
}  // namespace

const std::vector<Touch>& Input::touches() {
    const InputSystem* s = InputSystem::current();
    return s ? s->touches() : kNoTouches;
}
#ifdef __EMSCRIPTEN__
// The page's main pointer: what CSS media queries call "coarse" is a finger.
// clang-format off
EM_JS(int, zintar_pointer_is_coarse, (), {
    return self.matchMedia && self.matchMedia('(pointer: coarse)').matches ? 1 : 0;
});
// clang-format on
#endif

Input::Device Input::device() {
    // Tested before the measurement, so a pretended device neither triggers it nor alters its
    // stored result.
    if (gPretended) return *gPretended;
#ifdef __EMSCRIPTEN__
    // Measured once, on the first call that is not pretended. A main pointer that changes later is
    // not noticed until the page is loaded again.
    static const Device measured = [] {
        const Device d = zintar_pointer_is_coarse() ? Device::touch : Device::desktop;
        log::debug("input: {}", d == Device::touch ? "a touch device" : "a desktop (mouse and keyboard)");
        return d;
    }();
    return measured;
#else
    return Device::desktop;
#endif
}

bool Input::canQuit() {
#ifdef __EMSCRIPTEN__
    return false;
#else
    return true;
#endif
}

void Input::pretendDevice(Device device) {
    gPretended = device;
}
void Input::resetDevice() {
    gPretended.reset();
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
bool Input::capturedMouseButton(MouseButton b) {
    const InputSystem* s = InputSystem::current();
    // Look mode must be on now as well as when the button went down: once it is off the answer is
    // false, even with the button still held.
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
void Input::mouseLook(bool value) {
    // Without a service the request is dropped, not kept for one added later.
    if (InputSystem* s = InputSystem::current()) s->mouseLook(value);
}
namespace {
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
