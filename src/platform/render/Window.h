#pragma once
// The game window: SDL2 with an OpenGL 3.3 core context. As a service it polls SDL's events at the start
// of every frame, forwards each one to hooks::windowEventListeners(), keeps Screen's size current, toggles
// fullscreen on F11 or Alt+Enter, and asks the engine to quit when the window is closed.
//
// Opening it needs a video driver with GL: a desktop, Xvfb, or SDL's "offscreen" driver (EGL, no display).
// Headless runs make no window at all.
#include <cstdint>
#include <stdexcept>
#include <string>

#include "platform/core/Subsystem.h"

struct SDL_Window;

namespace zt {

struct WindowConfig {
    std::string title = "Zintar";
    int width = 1280;
    int height = 720;
    bool resizable = true;
    bool fullscreen = false;
    /// Wait for the display's refresh on swap. Off by default: the engine's frame cap paces the loop.
    bool vsync = false;
};

/// Thrown when no window or GL context can be made; the text says why.
class WindowError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class Window : public Subsystem {
  public:
    explicit Window(const WindowConfig& config = {});
    ~Window() override;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    void beginFrame() override;

    /// Presents the frame. On a surface that shows nothing (the offscreen driver's pbuffer, where a swap is
    /// a no-op) it waits for the frame to finish instead, as a real present does.
    void swap();
    void makeCurrent();
    /// Drawable size in pixels.
    int width() const;
    int height() const;
    bool fullscreen() const { return _fullscreen; }
    void fullscreen(bool value);
    /// The SDL video driver in use ("x11", "offscreen", ...).
    std::string driver() const;
    SDL_Window* sdlWindow() const { return _window; }

    /// Generation of the live GL context, 0 when none exists. GPU objects remember the generation they
    /// were made in and are only deleted while it is still current.
    static uint64_t contextGeneration();

  private:
    void updateScreenSize();
    SDL_Window* _window = nullptr;
    void* _context = nullptr;
    bool _fullscreen = false;
    bool _finishOnSwap = false;
};

}  // namespace zt
