#pragma once
// The input service. The window hands it every SDL event it polls; at the start of each frame
// (beginFrame) it folds the events that arrived since the previous frame into one snapshot: the touch
// list, the keys and mouse buttons held and pressed this frame, the mouse-look movement and the text
// typed. Everything that reads input during the frame (UI dispatch, touch controls, desktop bindings)
// sees that same snapshot, so a press is seen exactly once whoever reads it first.
//
// Fingers come from SDL's finger events on touch screens; the mouse's left button acts as one more
// finger. SDL can mirror one kind as the other (touches as mouse events by default, mouse clicks as
// touches with SDL_HINT_MOUSE_TOUCH_EVENTS); those mirrored events are dropped so nothing is counted
// twice. While mouse look is on (desktop play) the mouse is captured, makes no finger, and its movement
// is reported as mouseLookDelta instead.
//
// Add it to the engine after the Window service so that events polled in a frame reach that frame's
// snapshot. Without a window (headless) it works the same on injected events.
#include <SDL.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Subsystem.h"
#include "platform/input/KeyCode.h"
#include "platform/input/Touch.h"
#include "platform/render/FrameHooks.h"

namespace zt {

class InputSystem : public Subsystem, public WindowEventListener {
  public:
    InputSystem();
    ~InputSystem() override;
    InputSystem(const InputSystem&) = delete;
    InputSystem& operator=(const InputSystem&) = delete;

    /// The live input service, or null when none was added.
    static InputSystem* current();

    void beginFrame() override { ensureFrame(); }
    void onWindowEvent(const SDL_Event& event) override;

    /// Takes this frame's snapshot if it was not taken yet (services that read input in their own
    /// beginFrame call it, whatever order they were added in).
    void ensureFrame();

    /// Queues an event as if the window had polled it (tests, tools).
    void inject(const SDL_Event& event) { onWindowEvent(event); }
    /// Makes the next snapshot report exactly this touch list (tests of touch-reading code). The fingers
    /// tracked from events are kept and come back the frame after.
    void injectTouches(std::vector<Touch> touches);
    /// Polls SDL's own queue at every snapshot. For programs without a Window service that still push
    /// events with SDL_PushEvent; never turn it on next to a Window (both would drain one queue).
    void pumpEvents(bool value) { _pumpEvents = value; }

    // --- this frame's snapshot ------------------------------------------------------------------------
    const std::vector<Touch>& touches() const { return _touches; }
    bool key(KeyCode k) const { return _keyHeld[index(k)]; }
    bool keyDown(KeyCode k) const { return _keyDown[index(k)]; }
    bool keyUp(KeyCode k) const { return _keyUp[index(k)]; }
    /// Every key press of the frame in order, auto-repeats included (text editing).
    const std::vector<KeyCode>& keyPresses() const { return _keyPresses; }
    /// UTF-8 text typed since the previous frame.
    const std::string& textInput() const { return _text; }
    /// KeyCode presses (with repeats) and typed text of the frame in the order they happened: what a text
    /// field replays so that "a", Backspace in one frame edits like it was typed.
    struct EditEvent {
        KeyCode key = KeyCode::none;  ///< none for typed text
        std::string text;
    };
    const std::vector<EditEvent>& editEvents() const { return _editEvents; }
    bool mouseButton(MouseButton b) const { return _mouseHeld[index(b)]; }
    bool mouseButtonDown(MouseButton b) const { return _mouseDown[index(b)]; }
    bool mouseButtonUp(MouseButton b) const { return _mouseUp[index(b)]; }
    /// Pointer position in pixels (bottom-left origin), as of the last event.
    glm::vec2 mousePosition() const { return _mousePosition; }
    /// Mouse movement while mouse look is on, in the mouse's own counts (x right, y up), summed over the
    /// frame: the same hand movement gives the same counts at any window size.
    glm::vec2 mouseLookDelta() const { return _mouseLookDelta; }
    /// The button is held and went down while the mouse was captured for looking: the click that
    /// captures the mouse is not one of these.
    bool capturedMouseButton(MouseButton b) const { return _mouseHeld[index(b)] && _mouseCaptured[index(b)]; }
    bool capturedMouseButtonDown(MouseButton b) const {
        return _mouseDown[index(b)] && _mouseCaptured[index(b)];
    }
    /// Finger id of the mouse while its left button is held as a finger, else -1.
    int mouseFingerId() const;

    // --- modes ----------------------------------------------------------------------------------------
    bool mouseLook() const { return _mouseLook; }
    /// Captures the mouse for looking (relative mode) or frees it. Turning it on lifts the mouse's
    /// finger (it ends in the next snapshot). Losing the window's focus turns it off.
    void mouseLook(bool value);
    /// Asks for text input (an on-screen keyboard where there is one) while an editable field has focus.
    void startTextInput();
    void stopTextInput();
    bool textInputActive() const { return _textInput; }

  private:
    struct Finger {
        int id = 0;
        bool mouse = false;
        SDL_TouchID touch = 0;
        SDL_FingerID finger = 0;
        glm::vec2 position{0};
        glm::vec2 reported{0};  // position in the last snapshot
        bool reportedOnce = false;
        bool lifted = false;
        bool canceled = false;
    };

    template <typename E>
    static std::size_t index(E e) {
        return static_cast<std::size_t>(e);
    }
    void process(const SDL_Event& event);
    void takeSnapshot();
    int freeFingerId() const;
    Finger* liveFinger(SDL_TouchID touch, SDL_FingerID finger);
    Finger* liveMouseFinger();
    void cancelEverything();
    void setKey(KeyCode k, bool down, bool repeat);
    void setMouseButton(MouseButton b, bool down);
    glm::vec2 fingerToPixels(float x, float y) const;
    glm::vec2 windowToPixels(Uint32 windowId, float x, float y) const;
    glm::vec2 windowScale(Uint32 windowId) const;

    std::vector<SDL_Event> _queue;
    std::vector<Finger> _fingers;  // in the order they went down
    bool _hasInjectedTouches = false;
    std::vector<Touch> _injectedTouches;
    bool _pumpEvents = false;
    uint64_t _snapshotFrame = UINT64_MAX;

    std::vector<Touch> _touches;
    std::array<bool, static_cast<std::size_t>(KeyCode::count)> _keyHeld{}, _keyDown{}, _keyUp{};
    std::array<bool, static_cast<std::size_t>(MouseButton::count)> _mouseHeld{}, _mouseDown{}, _mouseUp{};
    std::array<bool, static_cast<std::size_t>(MouseButton::count)>
        _mouseCaptured{};  // pressed while captured
    std::vector<KeyCode> _keyPresses;
    std::vector<EditEvent> _editEvents;
    std::string _text;
    glm::vec2 _mousePosition{0};
    glm::vec2 _mouseLookDelta{0};
    glm::vec2 _pendingLook{0};
    bool _mouseLook = false;
    bool _textInput = false;
};

}  // namespace zt
