// Cost of mixing one 30 fps frame (1,470 stereo frames at 44.1 kHz) of positional sound on the main
// thread: N looping sources around the listener, each attenuated by distance and panned by direction.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace zt {
namespace {

void BM_MixPositionalFrame(benchmark::State& state) {
    Engine engine({.headless = true, .seed = 1, .memoryPrefs = true});
    auto& audio = engine.addSubsystem<AudioSystem>(AudioSystem::Output::null);
    GameObject::create("Listener")->addComponent<AudioListener>();
    std::vector<float> tone(44100);
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = 0.3f * std::sin(static_cast<float>(i) * 0.05f);
    auto clip = std::make_shared<AudioClip>("tone", tone);
    const auto sources = static_cast<int>(state.range(0));
    for (int i = 0; i < sources; ++i) {
        GameObject* o = GameObject::create("Source");
        const float angle = static_cast<float>(i) * 0.7f;
        o->localPosition({std::cos(angle) * (2.0f + static_cast<float>(i % 20)), 0,
                          std::sin(angle) * (2.0f + static_cast<float>(i % 20))});
        auto* s = o->addComponent<AudioSource>();
        s->spatialBlend(1);
        s->loop(true);
        s->clip(clip);
        s->play();
    }
    engine.step();
    for (auto _ : state)
        audio.mix(1470);
    state.counters["sources"] = sources;
}
BENCHMARK(BM_MixPositionalFrame)->Arg(8)->Arg(32)->Arg(128)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zt

BENCHMARK_MAIN();
