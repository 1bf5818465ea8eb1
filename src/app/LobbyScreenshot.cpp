/*
 * Renders the lobby to a PNG by driving an engine by hand: window and services first, then the
 * scenes, then a counted run whose last frame is captured.
 */
#include "app/LobbyScreenshot.h"

#include <stdexcept>

#include "app/GameEngine.h"
#include "app/GameScenes.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Prefs.h"
#include "platform/render/Image.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"

namespace zt::app {

int lobbyScreenshot(const ScreenshotOptions& options) {
    const std::string* file = &options.file;
    const long long frames = options.frames;
    WindowConfig windowConfig;
    windowConfig.width = options.width;
    windowConfig.height = options.height;
    windowConfig.resizable = false;
    windowConfig.title = "Zintar screenshot";

    EngineConfig config;
    config.headless = true;  // the virtual clock: the same picture every run; the window is real
    Engine engine(config);
    Window& window = openGameWindow(engine, windowConfig);
    addGameServices(engine, &window, true);
    auto* renderer = engine.subsystem<Renderer>();

    registerGameScenes(engine.world(), GameSceneOptions::standard());
    engine.world().loadSceneNow(0);

    Image image;
    // With the default 45 frames, 44 run here and the single step below makes the 45th, the one
    // captured. The count must be at least 1, as -1 would convert to a huge unsigned number.
    engine.run(static_cast<uint64_t>(frames - 1));
    renderer->captureNextFrame(&image);
    engine.step();
    // A failed write throws here, before the explicit save of the preferences below.
    if (const Result<void> written = writePng(image, *file); !written)
        throw std::runtime_error(written.error());
    Prefs::global().save();
    log::info("wrote {} ({}x{}, the lobby after {} frames); preferences in {}", *file, image.width,
              image.height, frames, Prefs::global().file().string());
    return 0;
}

}  // namespace zt::app
