#pragma once
// The platform services the game runs on, added to an engine in the order the frame needs them: the
// window and renderer (when drawing), input and UI, tweens, the network client (no online transport
// yet: the lobby falls back to offline mode), physics, animation, audio and advertising.
#include <memory>

namespace zt {
class Engine;
class Window;
struct WindowConfig;
}  // namespace zt

namespace zt::app {

struct GameServices {
    Window* window = nullptr;
};

/// Opens the window; with no display to talk to, falls back to SDL's offscreen driver. Throws
/// WindowError when neither works.
Window& openGameWindow(Engine& engine, const WindowConfig& config);

/// Adds every service after `window` (which the caller added first, or null for no drawing).
GameServices addGameServices(Engine& engine, Window* window, bool nullAudio);

}  // namespace zt::app
