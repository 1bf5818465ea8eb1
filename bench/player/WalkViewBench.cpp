// How evenly the first-person view moves while the player walks straight ahead at 6 m/s on a flat floor:
// the distance the drawn view (the camera's view matrix, what the renderer draws from) advances each
// frame, and that distance over the frame's game time (the speed the eye sees). Physics steps are
// 0.02 s; the frame times are the game's 30 fps cap, other fixed rates, and the real clock capped at
// 30 fps (uneven by however the machine sleeps and schedules). 90 frames measured after 0.5 s of walking.
//
// Counters (metres and metres per second): move_mean, move_min, move_max, move_sd; speed_min, speed_max,
// speed_sd. Run from the repository root: `build/bench/player/bench_walk_view`.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "platform/anim/AnimationSystem.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "platform/ui/UiSystem.h"
#include "player/MobileInputSwitch.h"
#include "player/PlayerTemplate.h"
#include "support/SmallArena.h"

namespace zt {
namespace {

struct Spread {
    double mean = 0, least = 0, most = 0, sd = 0;
};

Spread spreadOf(const std::vector<double>& v) {
    Spread s;
    s.mean = std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
    const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    s.least = *lo;
    s.most = *hi;
    double sq = 0;
    for (double x : v)
        sq += (x - s.mean) * (x - s.mean);
    s.sd = std::sqrt(sq / static_cast<double>(v.size()));
    return s;
}

/// `frameRate` above 0: a headless clock of that many frames a second; 0: the real clock at 30 fps.
void walk(benchmark::State& state, double frameRate) {
    log::setEcho(false);
    Spread move, speed;
    for (auto _ : state) {
        Engine engine({.headless = frameRate > 0,
                       .frameTime = frameRate > 0 ? 1.0 / frameRate : 1.0 / 30.0,
                       .targetFrameRate = 30,
                       .seed = 7,
                       .memoryPrefs = true});
        engine.addSubsystem<PhysicsWorld>();
        engine.addSubsystem<AnimationSystem>();
        engine.addSubsystem<AudioSystem>(AudioSystem::Output::null);
        ui::installUi(engine);
        test::addFloor(200, 200);
        GameObject* controls = GameObject::create("Controls");
        auto* hub = controls->addComponent<MobileInputSwitch>();
        hub->desktopControls = false;
        hub->enabled(false);
        definePlayerTemplate().instantiate({0, 0, -80}, glm::quat(1, 0, 0, 0));
        engine.runFor(0.5);  // lands on the floor
        hub->leftScreenAxis = {0, 1};
        engine.runFor(0.5);  // up to speed
        const Camera* camera = Camera::main();
        const auto eye = [&] { return glm::vec3(glm::inverse(camera->viewMatrix())[3]); };
        std::vector<double> moves, speeds;
        glm::vec3 last = eye();
        for (int i = 0; i < 90; ++i) {
            engine.step();
            const glm::vec3 now = eye();
            const double d = glm::length(glm::vec2(now.x - last.x, now.z - last.z));
            moves.push_back(d);
            speeds.push_back(d / engine.time().deltaTime());
            last = now;
        }
        move = spreadOf(moves);
        speed = spreadOf(speeds);
    }
    state.counters["move_mean"] = move.mean;
    state.counters["move_min"] = move.least;
    state.counters["move_max"] = move.most;
    state.counters["move_sd"] = move.sd;
    state.counters["speed_min"] = speed.least;
    state.counters["speed_max"] = speed.most;
    state.counters["speed_sd"] = speed.sd;
    log::setEcho(true);
}

BENCHMARK_CAPTURE(walk, fixed_30fps, 30.0)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(walk, fixed_60fps, 60.0)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(walk, fixed_45fps, 45.0)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(walk, fixed_24fps, 24.0)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(walk, real_clock_30fps, 0.0)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zt

BENCHMARK_MAIN();
