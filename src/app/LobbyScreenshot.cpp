#include "app/LobbyScreenshot.h"

#include <stdexcept>

#include "app/Command.h"
#include "app/GameEngine.h"
#include "app/GameScenes.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Prefs.h"
#include "platform/render/Image.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"

namespace zt::app {

int lobbyScreenshot(const Args& args) {
    const auto file = args.get("screenshot");
    if (!file || file->empty())
        throw std::invalid_argument("--screenshot needs a file name, e.g. --screenshot lobby.png");
    const long long frames = args.getInt("frames", 45);
    if (frames < 1) throw std::invalid_argument("--frames must be at least 1");
    WindowConfig windowConfig;
    windowConfig.width = static_cast<int>(args.getInt("width", 1280));
    windowConfig.height = static_cast<int>(args.getInt("height", 720));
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
    engine.run(static_cast<uint64_t>(frames - 1));
    renderer->captureNextFrame(&image);
    engine.step();
    std::string error;
    if (!writePng(image, *file, &error)) throw std::runtime_error(error);
    Prefs::global().save();
    log::info("wrote {} ({}x{}, the lobby after {} frames); preferences in {}", *file, image.width,
              image.height, frames, Prefs::global().file().string());
    return 0;
}

}  // namespace zt::app
