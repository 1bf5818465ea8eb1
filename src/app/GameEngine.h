#pragma once
// The platform services the game runs on, added to an engine in the order the frame needs them: the
// window and renderer (when drawing), input and UI, tweens, the network client (on the transport given:
// the game's is the network; tools and tests give none, and the lobby falls back to offline mode),
// physics, animation, audio and advertising.
#include <memory>

#include "platform/net/NetTransport.h"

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

/// The network transport of this build: ENet on the desktop; in the browser, which can open no UDP
/// socket, a WebSocket.
std::unique_ptr<net::NetTransport> gameTransport();

/// Adds every service after `window` (which the caller added first, or null for no drawing).
GameServices addGameServices(Engine& engine, Window* window, bool nullAudio,
                             std::unique_ptr<net::NetTransport> transport = nullptr);

}  // namespace zt::app
