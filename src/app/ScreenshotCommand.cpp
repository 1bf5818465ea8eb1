// `zintar --screenshot FILE.png [--map N] [--frames N] [--width W] [--height H]`: draws map N (1 or 2)
// from its overview camera with ten fighters in team colours holding guns, in a real window
// (a desktop, Xvfb, or SDL's offscreen EGL driver when there is no display), and writes the last frame
// as a PNG. The clock is the virtual one, so the picture is the same on every run. Without --map it
// draws the lobby instead (LobbyScreenshot.h).
#include <CLI/CLI.hpp>
#include <filesystem>
#include <memory>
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

int screenshot(const ScreenshotOptions& o) {
    if (o.map == 0) return lobbyScreenshot(o);  // no map: the lobby as a new player sees it
    const int map = o.map;
    const long long frames = o.frames;
    const std::string* file = &o.file;
    WindowConfig windowConfig;
    windowConfig.width = o.width;
    windowConfig.height = o.height;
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
    const int buildIndex = map;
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
    if (const Result<void> written = writePng(image, *file); !written)
        throw std::runtime_error(written.error());
    log::info("wrote {} ({}x{}, {} frames, {} draw calls)", *file, image.width, image.height, frames,
              renderer.stats().drawCalls);
    return 0;
}

const CommandRegistration registration{
    {"screenshot", "draw the lobby of a first start, or map N with fighters, and save the last frame",
     "--screenshot", [](CLI::App& cli) -> CommandRun {
         auto o = std::make_shared<ScreenshotOptions>();
         cli.add_option("--screenshot", o->file, "the PNG file to write")
             ->type_name("FILE.png")
             ->required()
             ->check([](const std::string& f) { return f.empty() ? std::string("needs a file name") : ""; });
         cli.add_option("--map", o->map, "draw map N from its overview camera instead of the lobby")
             ->type_name("N")
             ->check(CLI::Range(1, 2));
         cli.add_option("--frames", o->frames, "frames of the virtual clock before the picture")
             ->type_name("N")
             ->check(CLI::Range(1LL, 100'000LL))
             ->capture_default_str();
         addWindowSizeOptions(cli, o->width, o->height);
         return [o] { return screenshot(*o); };
     }}};

}  // namespace
}  // namespace zt::app
