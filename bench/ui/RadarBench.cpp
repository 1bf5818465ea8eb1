// What the corner radar costs: one frame of Radar::refresh (the marks and the 256 x 256 picture painted
// on the CPU) on map 1 with the player at its middle and nine other fighters around, and building the
// arena's grid, done once per map. Run from the repository root: `build/bench/ui/bench_radar`.
#include <benchmark/benchmark.h>

#include "match/ArenaScene.h"
#include "match/Character.h"
#include "match/MatchMaster.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/net/NetClient.h"
#include "platform/ui/UiFactory.h"
#include "platform/ui/UiSystem.h"
#include "server/hub/LocalRoom.h"
#include "support/LogCapture.h"
#include "ui/ArenaFootprint.h"
#include "ui/Radar.h"

namespace zt {
namespace {

/// A fighter that only stands where it is put.
class Standing : public Character {};

struct Arena {
    test::LogCapture quiet;
    Engine engine{EngineConfig{.headless = true, .seed = 5, .memoryPrefs = true}};
    Radar* radar = nullptr;

    Arena() {
        ui::installUi(engine);
        engine.addSubsystem<net::NetClient>(nullptr, net::steadyTimeSource(),
                                            net::localRooms());  // the match master's, offline
        registerArenaScenes(engine.world());
        engine.world().loadSceneNow(1);
        GameObject::create("Match")->addComponent<MatchMaster>();  // the roster the radar reads
        for (int i = 0; i < 10; ++i) {
            auto* c = GameObject::create("Fighter")->addComponent<Standing>();
            c->type = i == 0 ? CharacterType::player : CharacterType::humanAI;
            c->team(i % 2);
            c->gameObject()->position(glm::vec3(i * 2.5f - 10, 0, i % 3 * 4.0f - 4));
        }
        ui::Image* picture = ui::createImage(ui::createCanvas("Radar"), "Radar", {1, 1, 1, 1});
        radar = picture->gameObject()->addComponent<Radar>();
        radar->image = picture;
        engine.run(3);
        for (Character* c : World::findObjectsOfType<Character>())
            c->lastShotTime = engine.time().time();  // every enemy just fired: all marks drawn
    }
};

void radarFrame(benchmark::State& state) {
    Arena arena;
    for (auto _ : state)
        arena.radar->refresh();
    state.counters["marks"] = static_cast<double>(arena.radar->marks().size());
}

void arenaGrid(benchmark::State& state) {
    Arena arena;
    for (auto _ : state)
        benchmark::DoNotOptimize(ArenaFootprint::fromScene());
}

BENCHMARK(radarFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(arenaGrid)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zt

BENCHMARK_MAIN();
