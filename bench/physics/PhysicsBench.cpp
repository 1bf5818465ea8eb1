// Scene queries in a loaded arena, each beside the raw Bullet call on the same rays in the same run:
// closest-hit rays, sphere casts and capsule overlaps, and one character-mover step. Ten fighters'
// capsules stand in the arena as they would in a match.
//
// Run from the repository root (content/ must be found), with ZINTAR_CACHE_DIR pointing somewhere
// disposable if the real cache should stay untouched.
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <memory>
#include <vector>

#include "match/ArenaScene.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/physics/CharacterMover.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "support/Alternate.h"

namespace zt {
namespace {

// Times Bullet queries directly and through the Physics wrapper, on one fixed set of rays per map.
// The arena() function builds or reuses an Arena, and each benchmark fetches its arena before its
// timed loop, so scene loading is not measured. The single benchmarks walk the ray table with a
// wrapping index, while the Pair benchmarks hand both variants to bench::alternate, which runs
// them within one benchmark. An arena outlives the benchmark that built it, so fighter movement
// left by BM_MoverStep stays until the other map is requested.
struct Ray {
    glm::vec3 from, to;
};

/// One arena with fighters and a fixed set of rays, shared by every benchmark of a map.
struct Arena {
    // Owns the scene; physics and movers are plain pointers into it and dangle once the engine is
    // destroyed.
    std::unique_ptr<Engine> engine;
    PhysicsWorld* physics = nullptr;
    std::vector<Ray> rays;
    std::vector<CharacterMover*> movers;

    explicit Arena(int index) {
        engine = std::make_unique<Engine>(EngineConfig{.headless = true, .seed = 7, .memoryPrefs = true});
        physics = &engine->addSubsystem<PhysicsWorld>();
        registerArenaScenes(engine->world());
        engine->world().loadSceneNow(index);
        // One fixed-seed generator supplies the fighters first and the rays second, so a rebuilt
        // arena gets the same layout. Adding or removing a draw in the fighter loop shifts all the
        // rays and makes results incomparable with earlier runs.
        Random random(11);
        for (int i = 0; i < 10; ++i) {
            GameObject* o = GameObject::create("fighter");
            o->layer(i == 0 ? 8 : 9);
            o->position({random.range(-20.0f, 20.0f), 0.95f, random.range(-20.0f, 20.0f)});
            movers.push_back(o->addComponent<CharacterMover>(0.4f, 1.8f));
        }
        engine->step();
        // Eye-height rays in every direction, mostly level, 100 m long: a mix of near walls and far ones.
        for (int i = 0; i < 4096; ++i) {
            // Braces evaluate their elements left to right, so x, y and z take their random
            // numbers in a fixed order; constructor parentheses would leave that order to the
            // compiler.
            const glm::vec3 from{random.range(-25.0f, 25.0f), random.range(0.5f, 3.0f),
                                 random.range(-25.0f, 25.0f)};
            const float yaw = random.range(0.0f, 6.2831853f);
            const float pitch = random.range(-0.4f, 0.3f);
            // Unit length by construction: yaw 0 and pitch 0 give (0, 0, 1). The end point below
            // is therefore 100 m away, matching the 100.0f limit the Physics calls pass.
            const glm::vec3 dir{std::cos(pitch) * std::sin(yaw), std::sin(pitch),
                                std::cos(pitch) * std::cos(yaw)};
            rays.push_back({from, from + dir * 100.0f});
        }
    }
};

// Returns the arena for a map, building it on first use. The index must fit the three slots; the
// benchmarks pass 1 or 2, so slot 0 stays empty. Asking for map 2 destroys map 1's arena, so a
// reference or pointer obtained from the earlier one must not be used after that.
Arena& arena(int index) {
    static std::unique_ptr<Arena> arenas[3];
    // One engine at a time: switching maps tears the other down.
    for (int i = 1; i <= 2; ++i)
        if (i != index) arenas[i].reset();
    if (!arenas[index]) arenas[index] = std::make_unique<Arena>(index);
    return *arenas[index];
}

btVector3 bt(glm::vec3 v) {
    return {v.x, v.y, v.z};
}

// Skips triangles facing away from the ray and selects Bullet's GJK cast for convex shapes in
// place of its default subsimplex cast.
constexpr unsigned kRayFlags =
    btTriangleRaycastCallback::kF_FilterBackfaces | btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;

void BM_RawBulletRay(benchmark::State& state) {
    Arena& a = arena(static_cast<int>(state.range(0)));
    btDiscreteDynamicsWorld& world = a.physics->bullet();
    const unsigned flags = state.range(1) ? kRayFlags : 0u;
    std::size_t i = 0, hits = 0;
    for (auto _ : state) {
        // The mask wraps the index because the table holds 4096 rays, a power of two: index 4096
        // reads ray 0 again. Changing the ray count means changing the mask too.
        const Ray& r = a.rays[i++ & 4095];
        // Needs to be fresh for each ray: the closest fraction starts at 1 and shrinks with each
        // nearer hit, so a reused callback would reject hits farther than an earlier ray's.
        btCollisionWorld::ClosestRayResultCallback callback(bt(r.from), bt(r.to));
        callback.m_flags = flags;
        world.rayTest(bt(r.from), bt(r.to), callback);
        hits += callback.hasHit();
        benchmark::DoNotOptimize(callback.m_closestHitFraction);
    }
    // Share of iterations that hit, so 3000 hits in 4000 iterations gives 75. With fewer than 4096
    // iterations it covers only the start of the table.
    state.counters["hit%"] = 100.0 * static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RawBulletRay)
    ->ArgsProduct({{1, 2}, {0, 1}})
    ->ArgNames({"map", "exact"})
    ->Unit(benchmark::kMicrosecond);

void BM_PhysicsRaycast(benchmark::State& state) {
    Arena& a = arena(static_cast<int>(state.range(0)));
    std::size_t i = 0, hits = 0;
    RaycastHit hit;
    for (auto _ : state) {
        const Ray& r = a.rays[i++ & 4095];
        // The direction is the full 100 m difference, not a unit vector; the reach is passed
        // separately.
        hits += Physics::raycast(r.from, r.to - r.from, &hit, 100.0f);
        benchmark::DoNotOptimize(hit.distance);
    }
    state.counters["hit%"] = 100.0 * static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PhysicsRaycast)->Arg(1)->Arg(2)->ArgName("map")->Unit(benchmark::kMicrosecond);

void BM_RawBulletSphereCast(benchmark::State& state) {
    Arena& a = arena(static_cast<int>(state.range(0)));
    btDiscreteDynamicsWorld& world = a.physics->bullet();
    btSphereShape sphere(0.3f);
    std::size_t i = 0;
    for (auto _ : state) {
        const Ray& r = a.rays[i++ & 4095];
        // Both ends use the identity rotation, so the sweep is pure translation.
        btTransform from(btQuaternion::getIdentity(), bt(r.from)), to(btQuaternion::getIdentity(), bt(r.to));
        btCollisionWorld::ClosestConvexResultCallback callback(bt(r.from), bt(r.to));
        world.convexSweepTest(&sphere, from, to, callback);
        benchmark::DoNotOptimize(callback.m_closestHitFraction);
    }
}
BENCHMARK(BM_RawBulletSphereCast)->Arg(1)->Arg(2)->ArgName("map")->Unit(benchmark::kMicrosecond);

void BM_PhysicsSphereCast(benchmark::State& state) {
    Arena& a = arena(static_cast<int>(state.range(0)));
    std::size_t i = 0;
    RaycastHit hit;
    for (auto _ : state) {
        const Ray& r = a.rays[i++ & 4095];
        Physics::sphereCast(r.from, 0.3f, r.to - r.from, &hit, 100.0f);
        benchmark::DoNotOptimize(hit.distance);
    }
}
BENCHMARK(BM_PhysicsSphereCast)->Arg(1)->Arg(2)->ArgName("map")->Unit(benchmark::kMicrosecond);

void BM_RawBulletCapsuleContact(benchmark::State& state) {
    Arena& a = arena(static_cast<int>(state.range(0)));
    btDiscreteDynamicsWorld& world = a.physics->bullet();
    // Bullet's second argument is the length between the cap centres, so the full height is 1.0 +
    // 2 * 0.4 = 1.8 m, the size given to the fighters' movers.
    btCapsuleShape capsule(0.4f, 1.0f);
    btCollisionObject probe;
    // The object keeps a pointer to the shape, so the capsule is declared first and outlives the
    // probe. The probe is not added to the world; contactTest accepts an outside object.
    probe.setCollisionShape(&capsule);
    // Counts contact points, not bodies: one touching body can report several, so n need not equal
    // the number of results from overlapCapsule.
    struct Count : btCollisionWorld::ContactResultCallback {
        int n = 0;
        btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper*, int, int,
                                 const btCollisionObjectWrapper*, int, int) override {
            ++n;
            return 0;
        }
    };
    std::size_t i = 0;
    for (auto _ : state) {
        const Ray& r = a.rays[i++ & 4095];
        // The ray origin serves as the capsule's lowest point and the transform places its centre
        // 0.9 m higher. An origin at y 0.5 gives a centre at 1.4 and a span from 0.5 to 2.3.
        probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), bt(r.from + glm::vec3(0, 0.9f, 0))));
        Count count;
        world.contactTest(&probe, count);
        benchmark::DoNotOptimize(count.n);
    }
}
BENCHMARK(BM_RawBulletCapsuleContact)->Arg(1)->ArgName("map")->Unit(benchmark::kMicrosecond);

void BM_PhysicsOverlapCapsule(benchmark::State& state) {
    Arena& a = arena(static_cast<int>(state.range(0)));
    std::size_t i = 0;
    for (auto _ : state) {
        const Ray& r = a.rays[i++ & 4095];
        // Same capsule as the raw probe, given by its cap centres: with an origin at y 0.5 they
        // lie at 0.9 and 1.9, and the 0.4 radius extends that to 0.5 and 2.3.
        auto found =
            Physics::overlapCapsule(r.from + glm::vec3(0, 0.4f, 0), r.from + glm::vec3(0, 1.4f, 0), 0.4f);
        benchmark::DoNotOptimize(found.data());
    }
}
BENCHMARK(BM_PhysicsOverlapCapsule)->Arg(1)->ArgName("map")->Unit(benchmark::kMicrosecond);

/// One walking step of a grounded fighter (up, side and down sweeps plus the overlap recovery).
void BM_MoverStep(benchmark::State& state) {
    Arena& a = arena(static_cast<int>(state.range(0)));
    CharacterMover* mover = a.movers[1];
    float angle = 0;
    for (auto _ : state) {
        // Turning 0.05 rad per 0.08 m step traces a circle of radius 0.08 / 0.05 = 1.6 m, closed
        // after about 126 steps if nothing blocks it, so the fighter stays near its start however
        // many iterations run.
        angle += 0.05f;
        // The constant downward part keeps pressing the fighter onto the ground.
        const glm::vec3 step{std::sin(angle) * 0.08f, -0.2f, std::cos(angle) * 0.08f};
        benchmark::DoNotOptimize(mover->move(step));
    }
}
BENCHMARK(BM_MoverStep)->Arg(1)->ArgName("map")->Unit(benchmark::kMicrosecond);

constexpr std::size_t kBlock = 256;  // queries per timed block

void BM_RayPair(benchmark::State& state) {
    Arena& a = arena(static_cast<int>(state.range(0)));
    btDiscreteDynamicsWorld& world = a.physics->bullet();
    // Affects only the raw side; the wrapper call is the same for both values of exactRaw.
    const unsigned flags = state.range(1) ? kRayFlags : 0u;
    RaycastHit hit;
    // Both lambdas mask the index they receive and read the same table, so equal indices mean the
    // same ray on either side.
    bench::alternate(
        state, kBlock,
        [&](std::size_t i) {
            const Ray& r = a.rays[i & 4095];
            btCollisionWorld::ClosestRayResultCallback callback(bt(r.from), bt(r.to));
            callback.m_flags = flags;
            world.rayTest(bt(r.from), bt(r.to), callback);
            benchmark::DoNotOptimize(callback.m_closestHitFraction);
        },
        [&](std::size_t i) {
            const Ray& r = a.rays[i & 4095];
            benchmark::DoNotOptimize(Physics::raycast(r.from, r.to - r.from, &hit, 100.0f));
        });
}
BENCHMARK(BM_RayPair)
    ->ArgsProduct({{1, 2}, {0, 1}})
    ->ArgNames({"map", "exactRaw"})
    ->Unit(benchmark::kMicrosecond);

void BM_SphereCastPair(benchmark::State& state) {
    Arena& a = arena(static_cast<int>(state.range(0)));
    btDiscreteDynamicsWorld& world = a.physics->bullet();
    btSphereShape sphere(0.3f);
    RaycastHit hit;
    bench::alternate(
        state, kBlock,
        [&](std::size_t i) {
            const Ray& r = a.rays[i & 4095];
            btTransform from(btQuaternion::getIdentity(), bt(r.from)),
                to(btQuaternion::getIdentity(), bt(r.to));
            btCollisionWorld::ClosestConvexResultCallback callback(bt(r.from), bt(r.to));
            world.convexSweepTest(&sphere, from, to, callback);
            benchmark::DoNotOptimize(callback.m_closestHitFraction);
        },
        [&](std::size_t i) {
            const Ray& r = a.rays[i & 4095];
            benchmark::DoNotOptimize(Physics::sphereCast(r.from, 0.3f, r.to - r.from, &hit, 100.0f));
        });
}
BENCHMARK(BM_SphereCastPair)->Arg(1)->Arg(2)->ArgName("map")->Unit(benchmark::kMicrosecond);

void BM_OverlapPair(benchmark::State& state) {
    Arena& a = arena(static_cast<int>(state.range(0)));
    btDiscreteDynamicsWorld& world = a.physics->bullet();
    btCapsuleShape capsule(0.4f, 1.0f);
    btCollisionObject probe;
    probe.setCollisionShape(&capsule);
    struct Count : btCollisionWorld::ContactResultCallback {
        int n = 0;
        btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper*, int, int,
                                 const btCollisionObjectWrapper*, int, int) override {
            ++n;
            return 0;
        }
    };
    bench::alternate(
        state, kBlock,
        [&](std::size_t i) {
            const Ray& r = a.rays[i & 4095];
            // One probe is shared by all the raw calls and moved before each test, which avoids
            // timing the construction of a collision object.
            probe.setWorldTransform(
                btTransform(btQuaternion::getIdentity(), bt(r.from + glm::vec3(0, 0.9f, 0))));
            // A new counter per query starts n at zero; otherwise contacts would add up across
            // rays.
            Count count;
            world.contactTest(&probe, count);
            benchmark::DoNotOptimize(count.n);
        },
        [&](std::size_t i) {
            const Ray& r = a.rays[i & 4095];
            auto found =
                Physics::overlapCapsule(r.from + glm::vec3(0, 0.4f, 0), r.from + glm::vec3(0, 1.4f, 0), 0.4f);
            benchmark::DoNotOptimize(found.data());
        });
}
BENCHMARK(BM_OverlapPair)->Arg(1)->Arg(2)->ArgName("map")->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zt

// Expands to main, so it has to stand outside the namespaces.
BENCHMARK_MAIN();
