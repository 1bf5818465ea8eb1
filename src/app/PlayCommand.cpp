// The default command: the game. It opens a window on the lobby and runs until the window is closed;
// with --headless it runs a fixed number of frames on the virtual clock and exits, which is how scripts
// and CI check that the game starts. --map starts on a map (an offline match) instead of the lobby.
#include "app/Command.h"
#include "app/GameEngine.h"
#include "app/GameScenes.h"
#include "match/ArenaData.h"
#include "match/ArenaScene.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavMeshSurface.h"
#include "platform/render/Window.h"

namespace zt::app {
namespace {

/// Checks map `index` (1 or 2) before anything is built. False, with the reason logged, when the map
/// is not one of the two or its file is missing or malformed.
bool checkMap(long long index) {
    if (index != 1 && index != 2) {
        log::error("--map {}: the maps are 1 and 2", index);
        return false;
    }
    if (const Result<ArenaData> data = loadArenaFile(arenaFile(static_cast<int>(index))); !data) {
        log::error("{}", data.error());
        return false;
    }
    return true;
}

int play(const Args& args) {
    EngineConfig config;
    config.headless = args.has("headless");
    config.seed = static_cast<uint64_t>(args.getInt("seed", 1));
    const long long frames = args.getInt("frames", config.headless ? 300 : -1);
    const long long map = args.has("map") ? args.getInt("map", -1) : 0;
    if (map != 0 && !checkMap(map)) return 1;

    Engine engine(config);
    Window* window = nullptr;
    if (!config.headless) {
        WindowConfig windowConfig;
        windowConfig.width = static_cast<int>(args.getInt("width", 1280));
        windowConfig.height = static_cast<int>(args.getInt("height", 720));
        windowConfig.fullscreen = args.has("fullscreen");
        try {
            window = &engine.addSubsystem<Window>(windowConfig);
        } catch (const WindowError& e) {
            log::error("cannot open the game window: {} (zintar --headless runs without one)", e.what());
            return 1;
        }
    }
    addGameServices(engine, window, config.headless);

    GameSceneOptions options = GameSceneOptions::standard();
    options.visuals = window != nullptr;
    options.startOffline = args.has("offline");
    registerGameScenes(engine.world(), options);
    if (map != 0) {
        ensureGlobals(options);
        engine.world().loadSceneNow(static_cast<int>(map));
        const NavMeshSurface* surface = arenaNavMesh();
        if (!surface || !surface->navMesh()) {
            log::error("map {}: no navigation mesh", map);
            return 1;
        }
        log::info(
            "map {}: navigation mesh of {} polygons {} in {:.1f} ms", map, surface->navMesh()->polygonCount(),
            surface->loadedFromCache() ? "read from the cache" : "built", surface->buildSeconds() * 1000.0);
    } else {
        engine.world().loadSceneNow(0);
    }
    if (frames >= 0)
        engine.run(static_cast<uint64_t>(frames));
    else
        engine.runUntilQuit();
    log::info("ran {} frames, {:.2f} s of game time", engine.time().frameCount(), engine.time().time());
    return 0;
}

const CommandRegistration registration{
    {"",
     "  zintar [--headless] [--frames N] [--seed S] [--map M] [--offline] [--width W --height H] "
     "[--fullscreen]\n"
     "                                    play: a window on the lobby; --headless runs N frames (default\n"
     "                                    300) on a virtual clock; --map starts an offline match on map M;\n"
     "                                    --offline starts in offline mode without trying the service",
     play}};

}  // namespace
}  // namespace zt::app
