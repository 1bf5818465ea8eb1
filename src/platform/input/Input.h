#pragma once
// What game code reads about input: this frame's snapshot of the input service (see InputSystem.h).
// Without an input service every query answers "nothing is touched or pressed".
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "platform/input/KeyCode.h"
#include "platform/input/Touch.h"

namespace zt {

class Input {
  public:
    Input() = delete;

    /// The current touches in the order the fingers went down.
    static const std::vector<Touch>& touches();
    static int touchCount() { return static_cast<int>(touches().size()); }
    static Touch touch(int index) { return touches().at(static_cast<std::size_t>(index)); }
    /// The drawable surface in pixels.
    static int screenWidth();
    static int screenHeight();

    static bool key(KeyCode k);      ///< held
    static bool keyDown(KeyCode k);  ///< went down this frame
    static bool keyUp(KeyCode k);    ///< went up this frame
    static bool mouseButton(MouseButton b);
    static bool mouseButtonDown(MouseButton b);
    static bool mouseButtonUp(MouseButton b);
    static glm::vec2 mousePosition();
    /// Mouse movement this frame while mouse look is on (the mouse's counts, y up); zero otherwise.
    static glm::vec2 mouseLookDelta();
    /// Held / went down this frame, pressed while the mouse was captured for looking (so not the click
    /// that captured it).
    static bool capturedMouseButton(MouseButton b);
    static bool capturedMouseButtonDown(MouseButton b);
    static bool mouseLook();
    static void mouseLook(bool value);
    /// The game's pointer-cursor lock request. Recorded only: on a touch screen there is no cursor, and
    /// on a desktop the mouse is captured for looking by the touch hub (mouseLook), which this does not
    /// change, so code that releases the cursor every look update leaves desktop play alone.
    static bool cursorLocked();
    static void cursorLocked(bool value);
    static const std::string& textInput();
    static const std::vector<KeyCode>& keyPresses();

    /// What the device plays with, for screens that show only what fits it. A touch device's main
    /// pointer is a finger (a phone or a tablet, in the browser: the page's "pointer: coarse"); a
    /// desktop's is the mouse, even with a touch screen beside it.
    enum class Device { desktop, touch };
    static Device device();
    /// Whether the program may end itself: not a page in the browser, which only its tab closes.
    static bool canQuit();
    /// Tests and tools pretend to be another device until resetDevice().
    static void pretendDevice(Device device);
    static void resetDevice();
};

}  // namespace zt
