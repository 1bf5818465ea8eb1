// Frame time of arena 1 with ten animated fighters at 1280x720, seen from its overview camera, against
// an empty frame (clear and swap) in the same run, and the ratio of the two. Uses the display if there is
// one, else SDL's offscreen driver. Google Benchmark flags work (e.g. --benchmark_min_time=2). Each timed
// frame ends with glFinish so the GPU's work is inside the measurement.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "match/ArenaScene.h"
#include "match/ArenaVisuals.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"

namespace zt {
namespace {

struct Setup {
    std::unique_ptr<Engine> engine;
    Window* window = nullptr;
    Renderer* renderer = nullptr;
};

Setup makeSetup(bool arena) {
    Setup s;
    s.engine = std::make_unique<Engine>(EngineConfig{.headless = true, .memoryPrefs = true});
    WindowConfig config;
    config.width = 1280;
    config.height = 720;
    config.resizable = false;
    try {
        s.window = &s.engine->addSubsystem<Window>(config);
    } catch (const WindowError&) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        s.window = &s.engine->addSubsystem<Window>(config);
    }
    s.renderer = &s.engine->addSubsystem<Renderer>(s.window);
    s.engine->addSubsystem<AnimationSystem>();
    s.engine->addSubsystem<PhysicsWorld>();
    if (arena) {
        registerArenaScenes(s.engine->world());
        s.engine->world().loadSceneNow(1);
        if (ArenaVisuals::dressMapForOverview(1) == 0) {
            std::fprintf(stderr, "arena 1 has no blocks to draw\n");
            std::exit(1);
        }
    }
    s.engine->run(5);  // warm up: uploads, first poses
    s.renderer->finish();
    return s;
}

double gEmpty = 0, gArena = 0;

void frames(benchmark::State& state, bool arena) {
    log::setEcho(false);
    Setup s = makeSetup(arena);
    for (auto _ : state) {
        s.engine->step();
        s.renderer->finish();
    }
    const RenderStats stats = s.renderer->stats();
    state.counters["draws"] = stats.drawCalls;
    state.counters["triangles"] = static_cast<double>(stats.triangles);
    log::setEcho(true);
}

void BM_EmptyFrame(benchmark::State& state) {
    frames(state, false);
}
void BM_ArenaTenFighters(benchmark::State& state) {
    frames(state, true);
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ArenaTenFighters)->Unit(benchmark::kMillisecond)->MinTime(1.0);

class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            const double ms = r.GetAdjustedRealTime();
            if (r.benchmark_name().find("EmptyFrame") != std::string::npos) gEmpty = ms;
            if (r.benchmark_name().find("ArenaTenFighters") != std::string::npos) gArena = ms;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace
}  // namespace zt

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    zt::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (zt::gEmpty > 0 && zt::gArena > 0)
        std::printf(
            "arena with 10 animated fighters: %.2f ms a frame, empty frame %.2f ms, ratio %.2f (target <= "
            "3)\n",
            zt::gArena, zt::gEmpty, zt::gArena / zt::gEmpty);
    return 0;
}
