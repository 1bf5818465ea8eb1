#include "platform/render/Window.h"

#include <SDL.h>
#include "platform/render/gl/GlApi.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/DriverPin.h"
#include "platform/render/FrameHooks.h"
#include "platform/render/Screen.h"

namespace zt {

namespace {
uint64_t gContextGeneration = 0;
uint64_t gNextGeneration = 1;
}  // namespace

uint64_t Window::contextGeneration() {
    return gContextGeneration;
}

Window::Window(const WindowConfig& config) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        throw WindowError(std::string("cannot start SDL video: ") + SDL_GetError());
#ifdef __EMSCRIPTEN__
    // WebGL 2 is OpenGL ES 3.0.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    // The drawable has the screen's own pixels (a phone's page: CSS size x devicePixelRatio), so text
    // and edges are sharp; the 3D picture may be drawn smaller and scaled up (Renderer::renderScale).
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (config.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (config.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    _window = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               config.width, config.height, flags);
    if (!_window) {
        const std::string why = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        throw WindowError("cannot open a window (video driver '" +
                          std::string(SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "none") +
                          "'): " + why);
    }
    _context = SDL_GL_CreateContext(_window);
    if (!_context) {
        const std::string why = SDL_GetError();
        SDL_DestroyWindow(_window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        throw WindowError("cannot create an OpenGL context: " + why);
    }
    SDL_GL_MakeCurrent(_window, _context);
    pinGraphicsDrivers();
#ifndef __EMSCRIPTEN__
    // In the browser the page presents on its animation frame; a swap interval there would replace the
    // engine's frame loop timing.
    SDL_GL_SetSwapInterval(config.vsync ? 1 : 0);
#endif
    gContextGeneration = gNextGeneration++;
    // The offscreen driver draws into a pbuffer, whose swap does nothing: the driver then never ends a
    // frame, and the software rasterizer keeps every frame's commands and buffers queued (about 1 MB a
    // frame in a match). Finishing the frame at the swap bounds that, and costs what a present costs.
    _finishOnSwap = driver() == "offscreen";
    _fullscreen = config.fullscreen;
    Screen::fullscreenFlag(_fullscreen);
    updateScreenSize();
    log::info("window {}x{} ({} pixels a point) on '{}', GL {} ({})", width(), height(),
              Screen::pixelsPerPoint(), driver(), reinterpret_cast<const char*>(glGetString(GL_VERSION)),
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
}

Window::~Window() {
    gContextGeneration = 0;
    if (_context) SDL_GL_DeleteContext(_context);
    if (_window) SDL_DestroyWindow(_window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

std::string Window::driver() const {
    const char* d = SDL_GetCurrentVideoDriver();
    return d ? d : "";
}

int Window::width() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(_window, &w, &h);
    return w;
}

int Window::height() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(_window, &w, &h);
    return h;
}

void Window::updateScreenSize() {
    Screen::size(width(), height());
    int points = 0, unused = 0;
    SDL_GetWindowSize(_window, &points, &unused);
    Screen::pixelsPerPoint(points > 0 ? static_cast<float>(width()) / static_cast<float>(points) : 1.0f);
}

void Window::makeCurrent() {
    SDL_GL_MakeCurrent(_window, _context);
}
void Window::swap() {
    SDL_GL_SwapWindow(_window);
    if (_finishOnSwap) glFinish();
}

void Window::fullscreen(bool value) {
    if (value == _fullscreen) return;
    if (SDL_SetWindowFullscreen(_window, value ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        log::warn("fullscreen switch failed: {}", SDL_GetError());
        return;
    }
    _fullscreen = value;
    Screen::fullscreenFlag(value);
    updateScreenSize();
}

void Window::beginFrame() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
            case SDL_QUIT:
                if (Engine::exists()) Engine::current().quit();
                break;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                    event.window.event == SDL_WINDOWEVENT_RESIZED)
                    updateScreenSize();
                break;
            case SDL_KEYDOWN:
                if (!event.key.repeat &&
                    (event.key.keysym.sym == SDLK_F11 ||
                     (event.key.keysym.sym == SDLK_RETURN && (event.key.keysym.mod & KMOD_ALT))))
                    fullscreen(!_fullscreen);
                break;
            default:
                break;
        }
        // A copy of the list: a listener may remove itself while handling the event.
        const auto listeners = hooks::windowEventListeners();
        for (WindowEventListener* l : listeners)
            l->onWindowEvent(event);
    }
}

}  // namespace zt
