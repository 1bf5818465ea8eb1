// The default command: runs the game loop. With --headless it runs a fixed number of frames on the
// virtual clock and exits, which is how scripts and CI check that the loop starts.
#include "app/Command.h"
#include "match/ArenaScene.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/nav/NavMeshSurface.h"
#include "platform/physics/PhysicsWorld.h"

namespace zt::app {
namespace {

/// Loads map `index` (1 or 2) with its navigation mesh. False, with the reason logged, when the map
/// file is missing or malformed or no navigation mesh could be made.
bool loadMap(Engine& engine, long long index) {
    if (index != 1 && index != 2) {
        log::error("--map {}: the maps are 1 and 2", index);
        return false;
    }
    const int buildIndex = static_cast<int>(index);
    ArenaData data;
    std::string error;
    if (!loadArenaFile(arenaFile(buildIndex), data, &error)) {
        log::error("{}", error);
        return false;
    }
    registerArenaScenes(engine.world());
    engine.world().loadSceneNow(buildIndex);
    const NavMeshSurface* surface = arenaNavMesh();
    if (!surface || !surface->navMesh()) {
        log::error("map {}: no navigation mesh", buildIndex);
        return false;
    }
    log::info("map {} '{}': navigation mesh of {} polygons {} in {:.1f} ms", buildIndex, data.name,
              surface->navMesh()->polygonCount(),
              surface->loadedFromCache() ? "read from the cache" : "built", surface->buildSeconds() * 1000.0);
    return true;
}

int play(const Args& args) {
    EngineConfig config;
    config.headless = args.has("headless");
    config.seed = static_cast<uint64_t>(args.getInt("seed", 1));
    const long long frames = args.getInt("frames", config.headless ? 300 : -1);
    Engine engine(config);
    engine.addSubsystem<PhysicsWorld>();
    if (args.has("map") && !loadMap(engine, args.getInt("map", -1))) return 1;
    if (frames >= 0) {
        engine.run(static_cast<uint64_t>(frames));
    } else {
        engine.runUntilQuit();
    }
    log::info("ran {} frames, {:.2f} s of game time", engine.time().frameCount(), engine.time().time());
    return 0;
}

const CommandRegistration registration{
    {"",
     "  zintar [--headless] [--frames N] [--seed S] [--map M]\n"
     "                                    play; --headless runs N frames (default 300) on a virtual clock;\n"
     "                                    --map loads map M (1 or 2) with its navigation mesh first",
     play}};

}  // namespace
}  // namespace zt::app
