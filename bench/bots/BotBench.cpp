// Bots and whole matches: match seconds simulated per wall second for a whole match on each map, and
// what bot perception costs. Perception casts one ray per aim point inside the view angle until it finds
// each enemy's first visible one; the condition checks query it every frame. The perception benchmarks
// freeze a match after 40 s of play and time, on the same bots and the same world, the raw ray toward
// each enemy aim point, the exhaustive query (the full sorted list, twice when it finds something) and
// the queries the checks use (nearest only, any at all), which give the same answers.
//
// Run from the repository root on one core, e.g. `taskset -c 3 build/bench/bots/bench_bots`.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "bots/AIActions.h"
#include "bots/AIHuman.h"
#include "bots/sim/MatchSimulation.h"
#include "match/MatchMaster.h"
#include "platform/core/Engine.h"
#include "platform/physics/Physics.h"

namespace zt {
namespace {

void BM_WholeMatch(benchmark::State& state) {
    const int map = static_cast<int>(state.range(0));
    double matchSeconds = 0, wall = 0, frames = 0, rays = 0;
    for (auto _ : state) {
        state.PauseTiming();
        MatchSimulation sim({.map = map, .seed = 1});
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const SimResult r = sim.finish();
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        matchSeconds += r.seconds;
        frames += static_cast<double>(r.frames);
        rays += static_cast<double>(r.perception.rays);
        benchmark::DoNotOptimize(r.score);
    }
    state.counters["matchSecondsPerWallSecond"] = matchSeconds / wall;
    state.counters["usPerFrame"] = 1e6 * wall / frames;
    state.counters["perceptionRaysPerFrame"] = rays / frames;
}
BENCHMARK(BM_WholeMatch)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

/// A match frozen after 40 s of play, shared by the perception benchmarks of one map.
struct FrozenMatch {
    std::unique_ptr<MatchSimulation> sim;
    std::vector<AIHuman*> bots;
    explicit FrozenMatch(int map) {
        sim = std::make_unique<MatchSimulation>(SimConfig{.map = map, .seed = 1});
        for (int i = 0; i < 30 * 40 && sim->step(); ++i) {
        }
        for (AIHuman* b : sim->bots())
            if (!b->isDead) bots.push_back(b);
    }
    static FrozenMatch& of(int map) {
        static std::unique_ptr<FrozenMatch> frozen[3];
        if (!frozen[map]) frozen[map] = std::make_unique<FrozenMatch>(map);
        return *frozen[map];
    }
};

void reportRays(benchmark::State& state, uint64_t rays, uint64_t queries) {
    state.counters["raysPerQuery"] = static_cast<double>(rays) / static_cast<double>(queries);
    state.counters["rays"] = benchmark::Counter(static_cast<double>(rays), benchmark::Counter::kIsRate);
    state.counters["queries"] = benchmark::Counter(static_cast<double>(queries), benchmark::Counter::kIsRate);
}

void BM_RawRayToEachAimPoint(benchmark::State& state) {
    FrozenMatch& f = FrozenMatch::of(static_cast<int>(state.range(0)));
    struct Segment {
        glm::vec3 from, dir;
    };
    std::vector<Segment> segments;
    MatchMaster* master = MatchMaster::instance.get();
    for (AIHuman* b : f.bots)
        for (const Handle<Character>& h : master->allCharacters)
            if (Character* c = h.get(); c && c->team() != b->team() && !c->isDead)
                for (std::size_t i = 0; i < c->spotPoints->childCount(); ++i)
                    segments.push_back(
                        {b->eyes()->position(), c->spotPoints->child(i)->position() - b->eyes()->position()});
    uint64_t rays = 0;
    for (auto _ : state)
        for (const Segment& s : segments) {
            RaycastHit hit;
            benchmark::DoNotOptimize(Physics::raycast(s.from, s.dir, &hit));
            ++rays;
        }
    state.counters["rays"] = benchmark::Counter(static_cast<double>(rays), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RawRayToEachAimPoint)->Arg(1)->Arg(2);

void BM_PerceptionFullList(benchmark::State& state) {
    FrozenMatch& f = FrozenMatch::of(static_cast<int>(state.range(0)));
    const PerceptionStats before = AIActions::stats();
    uint64_t checks = 0;
    for (auto _ : state)
        for (AIHuman* b : f.bots) {
            // The roaming checks with full lists: one query to test, a second to take the nearest.
            if (!b->actions->spotCharacters().empty())
                benchmark::DoNotOptimize(b->actions->spotCharacters().front());
            ++checks;
        }
    reportRays(state, AIActions::stats().rays - before.rays, checks);
}
BENCHMARK(BM_PerceptionFullList)->Arg(1)->Arg(2);

void BM_PerceptionNearest(benchmark::State& state) {
    FrozenMatch& f = FrozenMatch::of(static_cast<int>(state.range(0)));
    const PerceptionStats before = AIActions::stats();
    uint64_t checks = 0;
    for (auto _ : state)
        for (AIHuman* b : f.bots) {
            benchmark::DoNotOptimize(b->actions->spotNearest());
            ++checks;
        }
    reportRays(state, AIActions::stats().rays - before.rays, checks);
}
BENCHMARK(BM_PerceptionNearest)->Arg(1)->Arg(2);

void BM_PerceptionAnyFullList(benchmark::State& state) {
    FrozenMatch& f = FrozenMatch::of(static_cast<int>(state.range(0)));
    const PerceptionStats before = AIActions::stats();
    uint64_t checks = 0;
    for (auto _ : state)
        for (AIHuman* b : f.bots) {
            benchmark::DoNotOptimize(
                b->actions->spotCharacters().empty());  // Attack's test with the full list
            ++checks;
        }
    reportRays(state, AIActions::stats().rays - before.rays, checks);
}
BENCHMARK(BM_PerceptionAnyFullList)->Arg(1)->Arg(2);

void BM_PerceptionAny(benchmark::State& state) {
    FrozenMatch& f = FrozenMatch::of(static_cast<int>(state.range(0)));
    const PerceptionStats before = AIActions::stats();
    uint64_t checks = 0;
    for (auto _ : state)
        for (AIHuman* b : f.bots) {
            benchmark::DoNotOptimize(b->actions->anySpotted());
            ++checks;
        }
    reportRays(state, AIActions::stats().rays - before.rays, checks);
}
BENCHMARK(BM_PerceptionAny)->Arg(1)->Arg(2);

}  // namespace
}  // namespace zt

BENCHMARK_MAIN();
