/*
 * Queues SDL events as they arrive and folds them, once per frame, into a snapshot of touches,
 * keys, mouse buttons and text. ensureFrame() starts takeSnapshot() when the frame number changes;
 * that runs process() on each queued event and then turns every tracked finger into one Touch.
 * Held keys, held buttons and fingers carry over between frames, while down and up edges, key
 * presses and text are cleared at each snapshot. The left mouse button acts as a finger, except
 * during mouse look, when movement feeds the look delta instead.
 */
#include "platform/input/InputSystem.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/render/Screen.h"

namespace zt {

namespace {

// The service built last; not owned.
InputSystem* gInput = nullptr;

// Relies on the letters, the digits 1 to 9 and F1 to F12 being consecutive in KeyCode, as they are
// in SDL: the scancode for C is A + 2 and becomes KeyCode::a + 2. Scancodes name physical keys, so
// the keyboard layout has no influence.
KeyCode keyFromScancode(SDL_Scancode code) {
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::a) + (code - SDL_SCANCODE_A));
    // SDL places 0 after 9, so it falls outside this range and is handled in the switch.
    if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::digit1) + (code - SDL_SCANCODE_1));
    if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::f1) + (code - SDL_SCANCODE_F1));
    switch (code) {
        case SDL_SCANCODE_0:
            return KeyCode::digit0;
        case SDL_SCANCODE_SPACE:
            return KeyCode::space;
        case SDL_SCANCODE_TAB:
            return KeyCode::tab;
        case SDL_SCANCODE_ESCAPE:
            return KeyCode::escape;
        // Both Enter keys share one held state, so releasing either ends it.
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER:
            return KeyCode::enter;
        case SDL_SCANCODE_BACKSPACE:
            return KeyCode::backspace;
        case SDL_SCANCODE_DELETE:
            return KeyCode::del;
        case SDL_SCANCODE_INSERT:
            return KeyCode::insert;
        case SDL_SCANCODE_HOME:
            return KeyCode::home;
        case SDL_SCANCODE_END:
            return KeyCode::end;
        case SDL_SCANCODE_PAGEUP:
            return KeyCode::pageUp;
        case SDL_SCANCODE_PAGEDOWN:
            return KeyCode::pageDown;
        case SDL_SCANCODE_LEFT:
            return KeyCode::left;
        case SDL_SCANCODE_RIGHT:
            return KeyCode::right;
        case SDL_SCANCODE_UP:
            return KeyCode::up;
        case SDL_SCANCODE_DOWN:
            return KeyCode::down;
        case SDL_SCANCODE_LSHIFT:
            return KeyCode::leftShift;
        case SDL_SCANCODE_RSHIFT:
            return KeyCode::rightShift;
        case SDL_SCANCODE_LCTRL:
            return KeyCode::leftCtrl;
        case SDL_SCANCODE_RCTRL:
            return KeyCode::rightCtrl;
        case SDL_SCANCODE_LALT:
            return KeyCode::leftAlt;
        case SDL_SCANCODE_RALT:
            return KeyCode::rightAlt;
        default:
            return KeyCode::none;
    }
}

// Other buttons map to `none`, which setMouseButton() ignores.
MouseButton mouseButtonFromSdl(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT:
            return MouseButton::left;
        case SDL_BUTTON_RIGHT:
            return MouseButton::right;
        case SDL_BUTTON_MIDDLE:
            return MouseButton::middle;
        default:
            return MouseButton::none;
    }
}

// Guards the SDL window and mouse calls, so the service also runs where video was never started.
bool videoRunning() {
    return SDL_WasInit(SDL_INIT_VIDEO) != 0;
}

}  // namespace

InputSystem::InputSystem() {
    if (gInput) log::warn("a second input service replaces the first");
    gInput = this;
    hooks::addWindowEventListener(this);
}

InputSystem::~InputSystem() {
    hooks::removeWindowEventListener(this);
    if (_mouseLook && videoRunning()) SDL_SetRelativeMouseMode(SDL_FALSE);
    // Only the current service clears the pointer, so destroying a replaced one leaves its
    // successor in place.
    if (gInput == this) gInput = nullptr;
}

InputSystem* InputSystem::current() {
    return gInput;
}

void InputSystem::onWindowEvent(const SDL_Event& event) {
    // Events are only queued here and folded in at the next snapshot, so what a frame sees does not
    // depend on when during the frame the window happened to poll.
    _queue.push_back(event);
}

// Replaces the whole touch list of the next snapshot, for that frame only; a second call before
// then overwrites the first. The flag is separate from the list because an empty list is a valid
// injection meaning "no touches".
void InputSystem::injectTouches(std::vector<Touch> touches) {
    _injectedTouches = std::move(touches);
    _hasInjectedTouches = true;
}

void InputSystem::ensureFrame() {
    const uint64_t frame = Time::current().frameCount();
    if (frame == _snapshotFrame) return;
    // Recorded before the work, so a nested call in the same frame returns instead of starting a
    // second snapshot.
    _snapshotFrame = frame;
    takeSnapshot();
}

int InputSystem::mouseFingerId() const {
    for (const Finger& f : _fingers)
        if (f.mouse && !f.lifted && !f.canceled) return f.id;
    return -1;
}

// Movement gathered before the switch is discarded in both directions. Turning look on also lifts
// the mouse finger, since movement no longer reaches it; the touch then ends in the normal way at
// a snapshot.
void InputSystem::mouseLook(bool value) {
    if (value == _mouseLook) return;
    _mouseLook = value;
    _pendingLook = glm::vec2(0);
    if (value)
        if (Finger* f = liveMouseFinger()) f->lifted = true;
    if (videoRunning()) SDL_SetRelativeMouseMode(value ? SDL_TRUE : SDL_FALSE);
}

void InputSystem::startTextInput() {
    _textInput = true;
    if (videoRunning()) SDL_StartTextInput();
}

void InputSystem::stopTextInput() {
    _textInput = false;
    if (videoRunning()) SDL_StopTextInput();
}

// --- snapshot ---------------------------------------------------------------------------------------

void InputSystem::takeSnapshot() {
    // Only the edges are reset. The held arrays stay, because SDL reports changes and not what is
    // still down.
    _keyDown.fill(false);
    _keyUp.fill(false);
    _mouseDown.fill(false);
    _mouseUp.fill(false);
    _keyPresses.clear();
    _editEvents.clear();
    _text.clear();

    if (_pumpEvents) {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            _queue.push_back(event);
    }
    // A listener callback may queue more events while we work: take the batch first.
    std::vector<SDL_Event> batch;
    batch.swap(_queue);
    for (const SDL_Event& event : batch)
        process(event);

    // Read after the whole batch, so it sums the frame's movements: relative steps (3, -2) and (1,
    // 1), y down, give (4, 1) with y up. If look was switched off within the batch, the result is
    // zero.
    _mouseLookDelta = _mouseLook ? _pendingLook : glm::vec2(0);
    _pendingLook = glm::vec2(0);

    _touches.clear();
    // New fingers are appended, so this order is the order in which they went down.
    for (Finger& f : _fingers) {
        Touch t;
        t.fingerId = f.id;
        t.position = f.position;
        t.fromMouse = f.mouse;
        if (!f.reportedOnce) {
            // A finger that went down (and maybe already up) since the last frame is reported as begun
            // first; its end follows in the next frame, so a quick tap is never lost.
            t.phase = TouchPhase::began;
            f.reportedOnce = true;
        } else {
            // Measured from the last reported position. A finger that goes down at (100, 100),
            // slides to (104, 100) and lifts within one frame is reported as begun at (104, 100),
            // then as ended with a zero delta.
            t.deltaPosition = f.position - f.reported;
            if (f.canceled)
                t.phase = TouchPhase::canceled;
            else if (f.lifted)
                t.phase = TouchPhase::ended;
            else
                t.phase = t.deltaPosition == glm::vec2(0) ? TouchPhase::stationary : TouchPhase::moved;
        }
        f.reported = f.position;
        _touches.push_back(t);
    }
    // Goes by the phases just reported and not by the `lifted` flag: a finger that was lifted but
    // has only been reported as begun must stay for one more frame.
    std::erase_if(_fingers, [this](const Finger& f) {
        for (const Touch& t : _touches)
            if (t.fingerId == f.id && (t.phase == TouchPhase::ended || t.phase == TouchPhase::canceled))
                return true;
        return false;
    });

    // Done last, so real fingers advance and are removed as usual even in a frame whose list is
    // replaced.
    if (_hasInjectedTouches) {
        _touches = std::move(_injectedTouches);
        _injectedTouches.clear();
        _hasInjectedTouches = false;
    }
}

// Picks the smallest unused id. A finger keeps its id until its end has been reported, so two
// touches in one snapshot never share one. With 0 and 1 down, lifting 0 makes 0 available again
// after that report.
int InputSystem::freeFingerId() const {
    for (int id = 0;; ++id) {
        const bool used =
            std::any_of(_fingers.begin(), _fingers.end(), [id](const Finger& f) { return f.id == id; });
        if (!used) return id;
    }
}

// Skips fingers that are already lifted or canceled, so an SDL id used again at once starts a new
// finger and does not revive the one awaiting its final report.
InputSystem::Finger* InputSystem::liveFinger(SDL_TouchID touch, SDL_FingerID finger) {
    for (Finger& f : _fingers)
        if (!f.mouse && !f.lifted && !f.canceled && f.touch == touch && f.finger == finger) return &f;
    return nullptr;
}

// There is at most one, because process() checks here before adding another.
InputSystem::Finger* InputSystem::liveMouseFinger() {
    for (Finger& f : _fingers)
        if (f.mouse && !f.lifted && !f.canceled) return &f;
    return nullptr;
}

// Ends all input as if it had been released, for when the app loses focus or leaves the
// foreground. Keys and buttons get an up edge in this snapshot, so code waiting for a release sees
// one. Fingers already lifted are left alone and still finish as ended.
void InputSystem::cancelEverything() {
    for (Finger& f : _fingers)
        if (!f.lifted) f.canceled = true;
    for (std::size_t i = 0; i < _keyHeld.size(); ++i)
        if (_keyHeld[i]) {
            _keyHeld[i] = false;
            _keyUp[i] = true;
        }
    for (std::size_t i = 0; i < _mouseHeld.size(); ++i)
        if (_mouseHeld[i]) {
            _mouseHeld[i] = false;
            _mouseUp[i] = true;
        }
    mouseLook(false);
}

void InputSystem::setKey(KeyCode k, bool down, bool repeat) {
    if (k == KeyCode::none) return;
    const std::size_t i = index(k);
    if (down) {
        // Stored before the repeat test, so auto-repeat reaches text editing but makes no new down
        // edge. A press, two repeats and a release in one frame give three presses, one down edge
        // and one up edge.
        _keyPresses.push_back(k);
        _editEvents.push_back({k, {}});
        if (repeat || _keyHeld[i]) return;
        _keyHeld[i] = true;
        _keyDown[i] = true;
    } else if (_keyHeld[i]) {
        _keyHeld[i] = false;
        _keyUp[i] = true;
    }
}

void InputSystem::setMouseButton(MouseButton b, bool down) {
    if (b == MouseButton::none) return;
    const std::size_t i = index(b);
    if (down && !_mouseHeld[i]) {
        _mouseHeld[i] = true;
        _mouseDown[i] = true;
        // Fixed at the moment of the press, so a click that switches look on stays marked as not
        // captured for as long as it is held.
        _mouseCaptured[i] = _mouseLook;
    } else if (!down && _mouseHeld[i]) {
        _mouseHeld[i] = false;
        _mouseUp[i] = true;
    }
}

glm::vec2 InputSystem::fingerToPixels(float x, float y) const {
    // SDL gives finger positions normalised to the window, y down.
    const auto w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    // On an 800 by 600 surface, (0.25, 0.25) becomes (200, 450).
    return {x * w, (1.0f - y) * h};
}

glm::vec2 InputSystem::windowScale(Uint32 windowId) const {
    // Mouse events are in window points; the drawable may have more pixels (high-DPI screens).
    if (videoRunning())
        if (SDL_Window* window = SDL_GetWindowFromID(windowId)) {
            int w = 0, h = 0;
            SDL_GetWindowSize(window, &w, &h);
            if (w > 0 && h > 0)
                return {static_cast<float>(Screen::width()) / static_cast<float>(w),
                        static_cast<float>(Screen::height()) / static_cast<float>(h)};
        }
    // Without video, with an unknown window or with a size of zero, points are taken as pixels.
    return {1, 1};
}

// With an 800 by 600 window on a 1600 by 1200 drawable the scale is 2, so point (10, 20) becomes
// (21, 1159).
glm::vec2 InputSystem::windowToPixels(Uint32 windowId, float x, float y) const {
    const glm::vec2 scale = windowScale(windowId);
    // The centre of the pixel the pointer is on, flipped to a bottom-left origin.
    return {(x + 0.5f) * scale.x, static_cast<float>(Screen::height()) - (y + 0.5f) * scale.y};
}

// Updates the lasting state from one event. SDL can mirror touches as mouse events and the
// reverse; both mirrors are skipped so that one contact is not counted twice.
void InputSystem::process(const SDL_Event& event) {
    switch (event.type) {
        case SDL_FINGERDOWN: {
            const auto& e = event.tfinger;
            if (e.touchId == SDL_MOUSE_TOUCHID) return;  // a mouse click mirrored as a touch
            if (Finger* stale = liveFinger(e.touchId, e.fingerId)) stale->canceled = true;  // missed its up
            Finger f;
            f.id = freeFingerId();
            f.touch = e.touchId;
            f.finger = e.fingerId;
            f.position = fingerToPixels(e.x, e.y);
            _fingers.push_back(f);
            return;
        }
        case SDL_FINGERMOTION: {
            const auto& e = event.tfinger;
            if (e.touchId == SDL_MOUSE_TOUCHID) return;
            if (Finger* f = liveFinger(e.touchId, e.fingerId)) f->position = fingerToPixels(e.x, e.y);
            return;
        }
        case SDL_FINGERUP: {
            const auto& e = event.tfinger;
            if (e.touchId == SDL_MOUSE_TOUCHID) return;
            if (Finger* f = liveFinger(e.touchId, e.fingerId)) {
                f->position = fingerToPixels(e.x, e.y);
                f->lifted = true;
            }
            return;
        }
        case SDL_MOUSEMOTION: {
            const auto& e = event.motion;
            if (e.which == SDL_TOUCH_MOUSEID) return;  // a touch mirrored as the mouse
            _mousePosition = windowToPixels(e.windowID, static_cast<float>(e.x), static_cast<float>(e.y));
            if (_mouseLook) {
                // Relative mode reports the mouse's counts, untouched by the window's size or scale.
                _pendingLook += glm::vec2(static_cast<float>(e.xrel), -static_cast<float>(e.yrel));
            } else if (Finger* f = liveMouseFinger()) {
                f->position = _mousePosition;
            }
            return;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const auto& e = event.button;
            if (e.which == SDL_TOUCH_MOUSEID) return;
            const bool down = event.type == SDL_MOUSEBUTTONDOWN;
            const MouseButton button = mouseButtonFromSdl(e.button);
            // Every known button is recorded, but only the left one goes on to act as a finger.
            setMouseButton(button, down);
            if (!_mouseLook)
                _mousePosition = windowToPixels(e.windowID, static_cast<float>(e.x), static_cast<float>(e.y));
            if (button != MouseButton::left) return;
            // No finger starts during look. The release branch needs no such test, because
            // mouseLook() has already lifted any finger that was down.
            if (down && !_mouseLook && !liveMouseFinger()) {
                Finger f;
                f.id = freeFingerId();
                f.mouse = true;
                f.position = _mousePosition;
                _fingers.push_back(f);
            } else if (!down) {
                if (Finger* f = liveMouseFinger()) {
                    f->position = _mousePosition;
                    f->lifted = true;
                }
            }
            return;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            setKey(keyFromScancode(event.key.keysym.scancode), event.type == SDL_KEYDOWN,
                   event.key.repeat != 0);
            return;
        case SDL_TEXTINPUT:
            // One event can carry several characters, in UTF-8. The text also joins the key
            // presses in `_editEvents`, which preserves the order in which typing and editing keys
            // arrived.
            _text += event.text.text;
            _editEvents.push_back({KeyCode::none, event.text.text});
            return;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) cancelEverything();
            return;
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_TERMINATING:
            cancelEverything();
            return;
        default:
            return;
    }
}

}  // namespace zt
