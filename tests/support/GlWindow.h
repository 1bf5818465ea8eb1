#pragma once
// A real GL window for render and UI tests: the video driver the environment asks for (a desktop or
// Xvfb), else SDL's offscreen EGL driver, so the tests run on a machine with no display.
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/core/Engine.h"
#include "platform/render/Window.h"

namespace zt::test {

/// A headless-clock engine holding a fixed-size window, or null (with the reasons in `why`) when neither
/// driver can make one.
inline std::unique_ptr<Engine> engineWithWindow(int width, int height, Window*& window, std::string& why) {
    WindowConfig config;
    config.width = width;
    config.height = height;
    config.resizable = false;
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto engine = std::make_unique<Engine>(EngineConfig{.headless = true, .memoryPrefs = true});
        try {
            window = &engine->addSubsystem<Window>(config);
            return engine;
        } catch (const WindowError& e) {
            why += std::string(attempt ? "; offscreen: " : "") + e.what();
        }
        engine.reset();
        const char* driver = std::getenv("SDL_VIDEODRIVER");
        if (driver && std::string(driver) == "offscreen") break;
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    }
    return nullptr;
}

}  // namespace zt::test
