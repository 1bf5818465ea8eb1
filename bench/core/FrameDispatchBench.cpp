// Cost of one engine frame spent in the object model: 1,000 objects with 3 ticking components each.
#include <benchmark/benchmark.h>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace zt {
namespace {

// Components with a trivial but real per-frame workload, so dispatch is what is measured.
class Spinner : public Component {
protected:
    void onFrame() override { angle += 1.0f; }
    float angle = 0;
};
class Stepper : public Component {
protected:
    void onPhysicsStep() override { ++steps; }
    int steps = 0;
};
class Follower : public Component {
protected:
    void onAfterAnimation() override { ++count; }
    int count = 0;
};

void BM_FrameDispatch1000x3(benchmark::State& state) {
    Engine engine({.headless = true, .seed = 1, .memoryPrefs = true});
    for (int i = 0; i < 1000; ++i) {
        GameObject* o = GameObject::create("o");
        o->addComponent<Spinner>();
        o->addComponent<Stepper>();
        o->addComponent<Follower>();
    }
    engine.step();
    for (auto _ : state) engine.step();
    state.counters["objects"] = 1000;
}
BENCHMARK(BM_FrameDispatch1000x3)->Unit(benchmark::kMicrosecond);

// The same three components each overriding every tick: the worst case of 3 x 3 calls per object.
class Busy : public Component {
protected:
    void onFrame() override { ++n; }
    void onPhysicsStep() override { ++n; }
    void onAfterAnimation() override { ++n; }
    int n = 0;
};

void BM_FrameDispatchAllHooks(benchmark::State& state) {
    Engine engine({.headless = true, .seed = 1, .memoryPrefs = true});
    for (int i = 0; i < 1000; ++i) {
        GameObject* o = GameObject::create("o");
        for (int c = 0; c < 3; ++c) o->addComponent<Busy>();
    }
    engine.step();
    for (auto _ : state) engine.step();
}
BENCHMARK(BM_FrameDispatchAllHooks)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zt

BENCHMARK_MAIN();
