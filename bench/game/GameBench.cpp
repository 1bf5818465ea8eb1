// One offline match as the game plays it, in a 1280x720 window: the game's own scenes and services, a
// script that taps through the lobby, play and the weapon selection, the local player fought by the touch
// autopilot against nine bots, the settings panel, the end of the match and the lobby again (the same
// flow as `zintar walkthrough`, without screenshots). The clock is the virtual one (1/30 s a frame, as at
// the game's cap), so every run plays the same match; what is timed is the real work of each frame of the
// fight, from the first service's start of frame to the last one's end, with no cap sleep.
//
// Counters: frame work mean, median, 95th percentile and maximum (ms), frames over the 33.3 ms cap, the
// share of the frame spent in the render phase (drawing, presenting, the audio mix), the CPU time of all
// the process's threads a frame (the software rasterizer's threads included: on a shared, loaded machine
// this moves less than the wall time) and of the main thread alone, draw calls and triangles a frame, the
// process's peak resident memory (VmHWM), and the time to draw and present one frame of the fight again
// with the game standing still (fastest and median of 40). The reported time is the mean frame work.
//
// Uses the display when there is one (`xvfb-run -a -s "-screen 0 1280x720x24" ...`), else SDL's offscreen
// driver (or force it with SDL_VIDEODRIVER=offscreen); skips when neither gives a GL window. Run from the
// repository root. Own flags, before Google Benchmark's: --fight=SECONDS of game time fought by the
// autopilot (default 60, at most 590: the match clock is 600), --seed=S (the seed picks the map).
// Run one match per process: the peak memory is the process's.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <numeric>
#include <string>
#include <vector>

#include "app/GameEngine.h"
#include "app/GameScenes.h"
#include "app/Walkthrough.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"

namespace zt {
namespace {

double gFightSeconds = 60;
uint64_t gSeed = 1;

using Clock = std::chrono::steady_clock;

double msBetween(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

/// The timing probe: added before every other service, its start of frame and start of the render
/// phase come first; `FrameEnd`, added after all of them, closes both.
struct FrameTimes {
    bool measuring = false;
    Clock::time_point frameStart, renderStart;
    std::vector<double> frameMs;
    double renderMs = 0;
    double draws = 0, triangles = 0;
};

class FrameStart : public Subsystem {
  public:
    explicit FrameStart(FrameTimes& t) : _t(t) {}
    void beginFrame() override { _t.frameStart = Clock::now(); }
    void render() override { _t.renderStart = Clock::now(); }

  private:
    FrameTimes& _t;
};

class FrameEnd : public Subsystem {
  public:
    FrameEnd(FrameTimes& t, const Renderer* renderer) : _t(t), _renderer(renderer) {}
    void render() override { _renderEnd = Clock::now(); }
    void endFrame() override {
        if (!_t.measuring) return;
        _t.frameMs.push_back(msBetween(_t.frameStart, Clock::now()));
        _t.renderMs += msBetween(_t.renderStart, _renderEnd);
        _t.draws += _renderer->stats().drawCalls;
        _t.triangles += static_cast<double>(_renderer->stats().triangles);
    }

  private:
    FrameTimes& _t;
    const Renderer* _renderer;
    Clock::time_point _renderEnd;
};

/// CPU time in ms of the whole process (every thread: the rasterizer's too), or of the calling thread.
double cpuMs(int who = RUSAGE_SELF) {
    rusage usage{};
    getrusage(who, &usage);
    const auto ms = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
    };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

/// Peak resident memory of the process in MB: VmHWM, or ru_maxrss where /proc is missing.
double peakResidentMb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_OfflineMatch(benchmark::State& state) {
    log::setEcho(false);
    for (auto _ : state) {
        FrameTimes times;
        EngineConfig config;
        config.headless = true;  // the virtual clock; the window is real
        config.memoryPrefs = true;
        config.seed = gSeed;
        Engine engine(config);
        engine.addSubsystem<FrameStart>(times);
        WindowConfig windowConfig;
        windowConfig.width = 1280;
        windowConfig.height = 720;
        windowConfig.resizable = false;
        windowConfig.title = "Zintar benchmark";
        Window* window = nullptr;
        try {
            window = &app::openGameWindow(engine, windowConfig);
            app::addGameServices(engine, window, true);
        } catch (const WindowError& e) {
            log::setEcho(true);
            state.SkipWithError((std::string("no GL window: ") + e.what()).c_str());
            return;
        } catch (const std::exception& e) {  // e.g. a shader file missing: not run from the repository root
            log::setEcho(true);
            state.SkipWithError(e.what());
            return;
        }
        engine.addSubsystem<FrameEnd>(times, engine.subsystem<Renderer>());

        app::registerGameScenes(engine.world(), app::GameSceneOptions::standard());
        engine.world().loadSceneNow(0);

        app::Walkthrough walk(engine);
        walk.fightSeconds = gFightSeconds;
        double processMs = 0, mainMs = 0;
        // Halfway through the fight the same frame is drawn and presented again and again, the game
        // standing still: the drawing cost alone, free of the match's ups and downs (the fastest of the
        // repeats is the least disturbed by other work on the machine).
        std::vector<double> stillMs;
        double stillCpuMs = 0, stillMainCpuMs = 0;
        Renderer* renderer = engine.subsystem<Renderer>();
        walk.onMoment = [&](const std::string& name) {
            if (name != "fight") return;
            const double processBefore = cpuMs(), mainBefore = cpuMs(RUSAGE_THREAD);
            for (int i = 0; i < 40; ++i) {
                const auto start = Clock::now();
                renderer->render();
                renderer->finish();
                stillMs.push_back(msBetween(start, Clock::now()));
            }
            stillCpuMs += cpuMs() - processBefore;  // left out of the fight's figures
            stillMainCpuMs += cpuMs(RUSAGE_THREAD) - mainBefore;
        };
        walk.onFight = [&](bool fighting) {
            times.measuring = fighting;
            processMs = cpuMs() - processMs;
            mainMs = cpuMs(RUSAGE_THREAD) - mainMs;
        };
        if (!walk.run()) {
            log::setEcho(true);
            state.SkipWithError(("the match did not play through: " + walk.error()).c_str());
            return;
        }

        std::vector<double> ms = times.frameMs;
        if (ms.empty()) {
            state.SkipWithError("no frames were measured");
            return;
        }
        std::sort(ms.begin(), ms.end());
        const double n = static_cast<double>(ms.size());
        const double total = std::accumulate(ms.begin(), ms.end(), 0.0);
        const double mean = total / n;
        state.SetIterationTime(mean / 1000.0);
        state.counters["frames"] = n;
        state.counters["mean_ms"] = mean;
        state.counters["median_ms"] = ms[ms.size() / 2];
        state.counters["p95_ms"] = ms[std::min(ms.size() - 1, ms.size() * 95 / 100)];
        state.counters["max_ms"] = ms.back();
        state.counters["over_cap"] = static_cast<double>(
            std::count_if(ms.begin(), ms.end(), [](double v) { return v > 1000.0 / 30.0; }));
        state.counters["render_share"] = times.renderMs / total;
        state.counters["cpu_ms"] = (processMs - stillCpuMs) / n;
        state.counters["main_cpu_ms"] = (mainMs - stillMainCpuMs) / n;
        if (!stillMs.empty()) {
            std::sort(stillMs.begin(), stillMs.end());
            state.counters["still_min_ms"] = stillMs.front();
            state.counters["still_median_ms"] = stillMs[stillMs.size() / 2];
        }
        state.counters["draws"] = times.draws / n;
        state.counters["triangles"] = times.triangles / n;
        state.counters["peak_MB"] = peakResidentMb();
        state.SetLabel(window->driver() + " " + std::to_string(window->width()) + "x" +
                       std::to_string(window->height()) + " map " + std::to_string(walk.report().map) + ", " +
                       std::to_string(walk.report().fighters) + " fighters");
    }
    log::setEcho(true);
}
BENCHMARK(BM_OfflineMatch)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

/// Takes --fight=SECONDS and --seed=S out of the arguments; false (with a message) for a bad value.
bool takeOwnFlags(int& argc, char** argv) {
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--fight=", 0) == 0) {
            gFightSeconds = std::strtod(arg.c_str() + 8, nullptr);
            if (!(gFightSeconds >= 1 && gFightSeconds <= 590)) {
                std::fprintf(stderr, "--fight takes 1 to 590 seconds of game time\n");
                return false;
            }
        } else if (arg.rfind("--seed=", 0) == 0) {
            gSeed = std::strtoull(arg.c_str() + 7, nullptr, 10);
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    return true;
}

}  // namespace
}  // namespace zt

int main(int argc, char** argv) {
    if (!zt::takeOwnFlags(argc, argv)) return 2;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
