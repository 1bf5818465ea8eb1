// `zintar --screenshot FILE.png [--map N] [--frames N] [--width W] [--height H]`: draws map N (1 or 2)
// from its overview camera with ten fighters in team colours holding guns, in a real window
// (a desktop, Xvfb, or SDL's offscreen EGL driver when there is no display), and writes the last frame
// as a PNG. The clock is the virtual one, so the picture is the same on every run. Without --map it
// draws the lobby instead (LobbyScreenshot.h).
#include <filesystem>
#include <stdexcept>
#include <string>

#include "app/Command.h"
#include "app/GameEngine.h"
#include "app/LobbyScreenshot.h"
#include "match/ArenaScene.h"
#include "match/ArenaVisuals.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Image.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"

namespace zt::app {
namespace {

int screenshot(const Args& args) {
    const auto file = args.get("screenshot");
    if (!file || file->empty())
        throw std::invalid_argument("--screenshot needs a file name, e.g. --screenshot arena.png");
    if (!args.has("map")) return lobbyScreenshot(args);  // no map: the lobby as a new player sees it
    const long long map = args.getInt("map", 1);
    const long long frames = args.getInt("frames", 45);
    if (frames < 1) throw std::invalid_argument("--frames must be at least 1");
    WindowConfig windowConfig;
    windowConfig.width = static_cast<int>(args.getInt("width", 1280));
    windowConfig.height = static_cast<int>(args.getInt("height", 720));
    windowConfig.title = "Zintar screenshot";

    EngineConfig config;
    config.headless = true;  // the virtual clock: same poses every run; the window is real
    config.memoryPrefs = true;
    Engine engine(config);
    Window& window = openGameWindow(engine, windowConfig);
    auto& renderer = engine.addSubsystem<Renderer>(&window);
    engine.addSubsystem<AnimationSystem>();
    engine.addSubsystem<AudioSystem>(AudioSystem::Output::null);

    engine.addSubsystem<PhysicsWorld>();

    World& world = engine.world();
    if (map != 1 && map != 2)
        throw std::invalid_argument("--map " + std::to_string(map) + ": the maps are 1 and 2");
    const int buildIndex = static_cast<int>(map);
    registerArenaScenes(world);
    world.loadSceneNow(buildIndex);
    const int renderers = ArenaVisuals::dressMapForOverview(buildIndex);
    if (renderers == 0)
        throw std::runtime_error("map " + std::to_string(map) + " (" + arenaFile(buildIndex).string() +
                                 ") has no arena blocks to draw");
    log::info("map {}: {} arena blocks drawn", map, renderers);

    Image image;
    engine.run(static_cast<uint64_t>(frames - 1));
    renderer.captureNextFrame(&image);
    engine.step();
    std::string error;
    if (!writePng(image, *file, &error)) throw std::runtime_error(error);
    log::info("wrote {} ({}x{}, {} frames, {} draw calls)", *file, image.width, image.height, frames,
              renderer.stats().drawCalls);
    return 0;
}

const CommandRegistration registration{
    {"screenshot",
     "  zintar --screenshot FILE.png [--map N] [--frames N] [--width W] [--height H]\n"
     "                                    draw the lobby of a first start, or map N with fighters, and save\n"
     "                                    the last frame",
     screenshot}};

}  // namespace
}  // namespace zt::app
