// The default command: the game. It opens a window on the lobby and runs until the window is closed;
// with --headless it runs a fixed number of frames on the virtual clock and exits, which is how scripts
// and CI check that the game starts. --map starts on a map (an offline match) instead of the lobby.
#include <CLI/CLI.hpp>
#include <memory>

#include "app/Command.h"
#include "app/ConnectionSettings.h"
#include "app/GameEngine.h"
#include "app/GameScenes.h"
#include "app/PlayOptions.h"
#include "match/ArenaData.h"
#include "match/ArenaScene.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavMeshSurface.h"
#include "platform/render/Window.h"
#include "settings/SettingsManager.h"

namespace zt::app {

EngineConfig PlayOptions::engineConfig() const {
    EngineConfig config;
    config.headless = headless;
    config.seed = seed ? *seed : Random::entropySeed();
    return config;
}

WindowConfig PlayOptions::windowConfig() const {
    WindowConfig config;
    config.width = width;
    config.height = height;
    config.fullscreen = fullscreen;
    return config;
}

long long PlayOptions::frameCount() const {
    return frames ? *frames : headless ? 300 : -1;
}

void addPlayOptions(CLI::App& cli, PlayOptions& o) {
    cli.add_flag("--headless", o.headless, "no window: run --frames frames on a virtual clock and exit");
    cli.add_option("--frames", o.frames, "frames to run (default 300 with --headless, else until closed)")
        ->type_name("N")
        ->check(CLI::Range(0LL, 1'000'000'000LL));
    addSeedOption(cli, o.seed, "the random source's seed (default: a fresh one each start)");
    cli.add_option("--map", o.map, "start an offline match on map M instead of the lobby")
        ->type_name("M")
        ->check(CLI::Range(1, 2));
    cli.add_flag("--offline", o.offline, "start in offline mode without trying the room service");
    addServerOption(cli, o.server);
    addRoomCodeOption(cli, o.room);
    cli.add_option("--page", o.page,
                   "where the game's page is served, for the link a private room's maker shares (default: "
                   "http://SERVER-HOST:8080/zintar.html)")
        ->type_name("URL");
    cli.add_flag("--fullscreen", o.fullscreen, "start in full screen");
    addWindowSizeOptions(cli, o.width, o.height);
    cli.add_option("--render-scale", o.renderScale,
                   "the 3D picture's size as a fraction of the screen's pixels, for this run (default: the "
                   "setting on the settings panel, else 1)")
        ->type_name("F")
        ->check(CLI::Range(SettingsManager::renderScaleRange[0], SettingsManager::renderScaleRange[1]));
}

namespace {

/// Checks map `index` before anything is built. False, with the reason logged, when its file is missing
/// or malformed.
bool checkMap(int index) {
    if (const Result<ArenaData> data = loadArenaFile(arenaFile(index)); !data) {
        log::error("{}", data.error());
        return false;
    }
    return true;
}

int play(const PlayOptions& o) {
    const EngineConfig config = o.engineConfig();
    const long long frames = o.frameCount();
    const int map = o.map;
    if (map != 0 && !checkMap(map)) return 1;
    const Result<ConnectionSettings> connection = connectionSettingsFor(o.server);
    if (!connection) {
        log::error("{}", connection.error());
        return 2;
    }
    for (const std::string& warning : connection->warnings)
        log::warn("server settings: {}", warning);
    log::info("room server {}:{} (from {})", connection->net.host, connection->net.port, connection->source);

    // On the heap: in the browser the frames run after this function has given its stack back.
    const auto ownedEngine = std::make_unique<Engine>(config);
    Engine& engine = *ownedEngine;
    Window* window = nullptr;
    if (!config.headless) {
        try {
            window = &engine.addSubsystem<Window>(o.windowConfig());
        } catch (const WindowError& e) {
            log::error("cannot open the game window: {} (zintar --headless runs without one)", e.what());
            return 1;
        }
    }
    addGameServices(engine, window, config.headless, gameTransport());

    GameSceneOptions options = GameSceneOptions::standard();
    options.visuals = window != nullptr;
    options.startOffline = o.offline;
    options.connection = connection->net;
    options.roomCode = o.room;
    options.pageAddress = pageAddressFor(o.page, connection->net);
    registerGameScenes(engine.world(), options);
    ensureGlobals(options);  // the settings among them, so that a render scale given here wins
    if (o.renderScale) SettingsManager::setRenderScale(*o.renderScale, false);
    if (map != 0) {
        if (!weaponCatalogueProblem().empty()) return 1;  // said in the log: a match needs guns
        engine.world().loadSceneNow(map);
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

const CommandRegistration registration{{"", "a team-deathmatch shooter: the game opens a window on the lobby",
                                        "", [](CLI::App& cli) -> CommandRun {
                                            auto options = std::make_shared<PlayOptions>();
                                            addPlayOptions(cli, *options);
                                            return [options] { return play(*options); };
                                        }}};

}  // namespace
}  // namespace zt::app
