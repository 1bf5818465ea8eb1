// The default command: runs the game loop. With --headless it runs a fixed number of frames on the
// virtual clock and exits, which is how scripts and CI check that the loop starts.
#include "app/Command.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace zt::app {
namespace {

int play(const Args& args) {
    EngineConfig config;
    config.headless = args.has("headless");
    config.seed = static_cast<uint64_t>(args.getInt("seed", 1));
    const long long frames = args.getInt("frames", config.headless ? 300 : -1);
    Engine engine(config);
    if (frames >= 0) {
        engine.run(static_cast<uint64_t>(frames));
    } else {
        engine.runUntilQuit();
    }
    log::info("ran {} frames, {:.2f} s of game time", engine.time().frameCount(), engine.time().time());
    return 0;
}

const CommandRegistration registration{{"",
    "  zintar [--headless] [--frames N] [--seed S]\n"
    "                                    play; --headless runs N frames (default 300) on a virtual clock",
    play}};

}  // namespace
}  // namespace zt::app
