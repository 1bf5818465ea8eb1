// What drawing bodies between physics steps costs a frame, in the offline match of `zintar sim` (the
// autopiloted player and nine bots on map 1, seed 1) frozen after 20 s of play: every pose the renderer
// reads in one frame (each mesh's model matrix, each skinned mesh's bone matrices, each camera's view),
// once as drawn poses and once as the real poses the renderer read before, with the drawn-pose caches
// made stale before each pass as a new frame does. Also the whole headless frame of the same match for
// scale. Run from the repository root: `taskset -c 3 build/bench/render/bench_drawn_poses`.
#include <benchmark/benchmark.h>

#include <glm/gtc/matrix_transform.hpp>
#include <memory>
#include <vector>

#include "app/SimSetup.h"
#include "bots/sim/MatchSimulation.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderRegistry.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace zt {
namespace {

MatchSimulation& frozenMatch() {
    static std::unique_ptr<MatchSimulation> sim = [] {
        log::setEcho(false);
        auto s = std::make_unique<MatchSimulation>(app::SimOptions{}.simConfig());
        for (int i = 0; i < 30 * 20 && s->step(); ++i) {
        }
        return s;
    }();
    return *sim;
}

/// A new frame as far as cached drawn poses go, without moving anything.
void staleFrame() {
    Time& time = Time::mutableCurrent();
    time.beginFrame(0, time.realtimeSinceStartup());
}

void countScene(benchmark::State& state) {
    int meshes = 0, skinned = 0, bones = 0;
    for (MeshRenderer* mr : RenderRegistry::instance().renderers.items()) {
        if (!mr->skinned()) {
            ++meshes;
            continue;
        }
        ++skinned;
        bones += static_cast<int>(static_cast<SkinnedMeshRenderer*>(mr)->bones().size());
    }
    state.counters["meshes"] = meshes;
    state.counters["skinned"] = skinned;
    state.counters["bones"] = bones;
    state.counters["cameras"] = static_cast<double>(Camera::allCameras().size());
}

void BM_DrawnPosesOfAFrame(benchmark::State& state) {
    frozenMatch();
    std::vector<glm::mat4> skin;
    for (auto _ : state) {
        staleFrame();
        for (MeshRenderer* mr : RenderRegistry::instance().renderers.items()) {
            if (mr->skinned()) {
                static_cast<SkinnedMeshRenderer*>(mr)->skinMatrices(skin);
                benchmark::DoNotOptimize(skin.data());
            } else {
                benchmark::DoNotOptimize(mr->gameObject()->drawnToWorld());
            }
        }
        for (Camera* c : Camera::allCameras())
            benchmark::DoNotOptimize(c->viewMatrix());
    }
    countScene(state);
}
BENCHMARK(BM_DrawnPosesOfAFrame)->Unit(benchmark::kMicrosecond);

void BM_RealPosesOfAFrame(benchmark::State& state) {
    frozenMatch();
    std::vector<glm::mat4> skin;
    for (auto _ : state) {
        staleFrame();
        for (MeshRenderer* mr : RenderRegistry::instance().renderers.items()) {
            const GameObject* o = mr->gameObject();
            if (mr->skinned()) {
                const auto& r = *static_cast<SkinnedMeshRenderer*>(mr);
                const Mesh* m = r.mesh().get();
                skin.assign(std::max(r.bones().size(), m ? m->bindposes.size() : 0), o->localToWorld());
                for (std::size_t i = 0; i < r.bones().size(); ++i)
                    if (const GameObject* bone = r.bones()[i].get())
                        skin[i] = bone->localToWorld() *
                                  (m && i < m->bindposes.size() ? m->bindposes[i] : glm::mat4(1));
                benchmark::DoNotOptimize(skin.data());
            } else {
                benchmark::DoNotOptimize(o->localToWorld());
            }
        }
        for (Camera* c : Camera::allCameras()) {
            const GameObject* o = c->gameObject();
            const glm::quat rot = o->rotation();
            benchmark::DoNotOptimize(glm::lookAt(o->position(), o->position() + rot * kForward, rot * kUp));
        }
    }
    countScene(state);
}
BENCHMARK(BM_RealPosesOfAFrame)->Unit(benchmark::kMicrosecond);

void BM_HeadlessMatchFrame(benchmark::State& state) {
    MatchSimulation& sim = frozenMatch();
    for (auto _ : state)
        if (!sim.step()) state.SkipWithError("the match ended");
}
BENCHMARK(BM_HeadlessMatchFrame)->Unit(benchmark::kMicrosecond)->Iterations(900);

}  // namespace
}  // namespace zt

BENCHMARK_MAIN();
