// Navigation in the two arenas, each beside the raw Recast/Detour calls on the same input in the same
// run: path queries, nearest-point sampling, the navigation-mesh build, and the whole arena load with
// its navigation mesh built or read from the cache.
//
// Run from the repository root; the cache goes to a temporary directory made here.
#include <benchmark/benchmark.h>

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <numeric>
#include <vector>

#include "match/ArenaScene.h"
#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavMeshSurface.h"
#include "platform/nav/Navigation.h"
#include "platform/physics/PhysicsWorld.h"
#include "support/Alternate.h"
#include "support/TempDir.h"

namespace zt {
namespace {

/// The navigation cache of this run: a scratch directory of its own, removed when the run ends.
const std::filesystem::path& cacheDir() {
    // Both locals are built on the first call, in this order, because the variable's value is the
    // directory's path. Statics are destroyed in reverse, so the variable's guard goes before the
    // directory it points at.
    static const test::TempDir dir("nav-bench");
    static const test::ScopedEnv cacheVariable("ZINTAR_CACHE_DIR", dir.path().string());
    return dir.path();
}

// One loaded map with the query inputs drawn from its mesh. The engine owns the world; surface is
// a borrowed pointer into the loaded scene, so it has to be fetched again after a scene reload, as
// BM_ArenaLoad does.
struct Arena {
    std::unique_ptr<Engine> engine;
    NavMeshSurface* surface = nullptr;
    std::vector<std::pair<glm::vec3, glm::vec3>> pairs;
    std::vector<glm::vec3> samples;

    explicit Arena(int index) {
        // Called for its side effect: ZINTAR_CACHE_DIR must be set before the scene load below,
        // which may read or write the navigation cache.
        cacheDir();
        engine = std::make_unique<Engine>(EngineConfig{.headless = true, .seed = 7, .memoryPrefs = true});
        engine->addSubsystem<PhysicsWorld>();
        registerArenaScenes(engine->world());
        engine->world().loadSceneNow(index);
        surface = arenaNavMesh();
        // Random pairs of points on the mesh, and points up to 2 m off it for sampling.
        const NavMesh& mesh = *surface->navMesh();
        // Static so that the captureless lambda below can use it, since Detour takes a plain
        // function pointer. The sequence is also shared by successive Arena objects, so a map's
        // points depend on how many arenas were built earlier in the run.
        static Random random(5);
        // Detour expects values in [0, 1); the factor keeps even a value of 1 at 0.999.
        auto frand = [] { return random.value() * 0.999f; };
        // 256 entries, a power of two, lets the benchmarks wrap their index with & 255: query 256
        // uses entry 0 again.
        for (int i = 0; i < 256; ++i) {
            glm::vec3 a, b;
            dtPolyRef ra, rb;
            // Detour writes three consecutive floats through the pointer to x, filling the whole
            // vector.
            mesh.query().findRandomPoint(&mesh.filter(), frand, &ra, &a.x);
            mesh.query().findRandomPoint(&mesh.filter(), frand, &rb, &b.x);
            pairs.emplace_back(a, b);
            samples.push_back(a + glm::vec3(random.range(-1.0f, 1.0f), random.range(0.0f, 2.0f),
                                            random.range(-1.0f, 1.0f)));
        }
    }
};

// Keeps at most one arena alive and builds it on demand. Slots are indexed by scene number, so
// slot 0 stays empty. Asking for map 2 after map 1 destroys map 1's engine first, then builds map
// 2; going back to map 1 builds it anew. A reference obtained earlier for the other map is
// dangling after such a call. The benchmarks call this before their timed loop, so the build is
// not measured.
Arena& arena(int index) {
    static std::unique_ptr<Arena> arenas[3];
    for (int i = 1; i <= 2; ++i)
        if (i != index) arenas[i].reset();
    if (!arenas[index]) arenas[index] = std::make_unique<Arena>(index);
    return *arenas[index];
}

void BM_RawDetourPath(benchmark::State& state) {
    Arena& a = arena(static_cast<int>(state.range(0)));
    const NavMesh& mesh = *a.surface->navMesh();
    dtNavMeshQuery& query = mesh.query();
    // Half-sizes of the search box around a point: 2 m either way in x and z, 4 m up and down.
    const float extents[3] = {2, 4, 2};
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& [from, to] = a.pairs[i++ & 255];
        dtPolyRef startRef, endRef;
        float start[3], end[3];
        query.findNearestPoly(&from.x, extents, &mesh.filter(), &startRef, start);
        query.findNearestPoly(&to.x, extents, &mesh.filter(), &endRef, end);
        dtPolyRef polys[512];
        int count = 0;
        // Finds the corridor of polygons between the snapped end points, at most 512 of them;
        // findStraightPath then pulls it tight into at most 128 corners of three floats each.
        query.findPath(startRef, endRef, start, end, &mesh.filter(), polys, &count, 512);
        float corners[128 * 3];
        int cornerCount = 0;
        query.findStraightPath(start, end, polys, count, corners, nullptr, nullptr, &cornerCount, 128);
        benchmark::DoNotOptimize(cornerCount);
    }
}
BENCHMARK(BM_RawDetourPath)->Arg(1)->Arg(2)->ArgName("map")->Unit(benchmark::kMicrosecond);

void BM_NavigationPath(benchmark::State& state) {
    Arena& a = arena(static_cast<int>(state.range(0)));
    // Kept outside the loop so that one path object serves the whole run and its construction is
    // not timed.
    NavMeshPath path;
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& [from, to] = a.pairs[i++ & 255];
        Navigation::calculatePath(from, to, &path);
        benchmark::DoNotOptimize(path.corners.data());
    }
}
BENCHMARK(BM_NavigationPath)->Arg(1)->Arg(2)->ArgName("map")->Unit(benchmark::kMicrosecond);

void BM_RawDetourNearest(benchmark::State& state) {
    Arena& a = arena(static_cast<int>(state.range(0)));
    const NavMesh& mesh = *a.surface->navMesh();
    // The half-size of 2 m matches the 2.0f distance that BM_NavigationSample passes, so both
    // search at a similar reach.
    const float extents[3] = {2, 2, 2};
    std::size_t i = 0;
    for (auto _ : state) {
        const glm::vec3& p = a.samples[i++ & 255];
        dtPolyRef ref;
        float nearest[3];
        mesh.query().findNearestPoly(&p.x, extents, &mesh.filter(), &ref, nearest);
        benchmark::DoNotOptimize(ref);
    }
}
BENCHMARK(BM_RawDetourNearest)->Arg(1)->ArgName("map")->Unit(benchmark::kMicrosecond);

void BM_NavigationSample(benchmark::State& state) {
    Arena& a = arena(static_cast<int>(state.range(0)));
    NavMeshHit hit;
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(Navigation::samplePosition(a.samples[i++ & 255], &hit, 2.0f));
}
BENCHMARK(BM_NavigationSample)->Arg(1)->ArgName("map")->Unit(benchmark::kMicrosecond);

/// The plain Recast and Detour pipeline on the arena's triangles with the same settings (no pruning).
void BM_RawRecastBuild(benchmark::State& state) {
    Arena& a = arena(static_cast<int>(state.range(0)));
    // The input is gathered once, outside the timed loop, so this measures the pipeline alone;
    // BM_NavMeshBuild gathers it in each iteration.
    const NavMeshInput input = a.surface->collectInput();
    const NavMeshBuildSettings s = a.surface->settings();
    // The input is a plain list of corners, three per triangle with no sharing: 12 corners give nt
    // = 4 and nv = 12. The index list is therefore just 0, 1, 2 and so on up to nv - 1.
    const int nt = static_cast<int>(input.triangles.size() / 3), nv = nt * 3;
    std::vector<int> tris(static_cast<std::size_t>(nv));
    std::iota(tris.begin(), tris.end(), 0);
    // Recast reads the vectors as a flat float array. Taking element 0 requires at least one
    // triangle.
    const float* verts = &input.triangles[0].x;
    for (auto _ : state) {
        rcContext ctx(false);
        // Area 0 is Recast's unwalkable area. Marking raises triangles of gentle enough slope to
        // walkable, and the loop after it puts obstacles back to 0, so it has to come second or
        // flat obstacle tops would stay walkable.
        std::vector<unsigned char> areas(static_cast<std::size_t>(nt), 0);
        rcMarkWalkableTriangles(&ctx, s.agentMaxSlope, verts, nv, tris.data(), nt, areas.data());
        for (int i = 0; i < nt; ++i)
            if (input.obstacle[static_cast<std::size_t>(i)]) areas[static_cast<std::size_t>(i)] = 0;
        rcConfig c{};
        c.cs = s.cellSize;
        c.ch = s.cellHeight;
        c.walkableSlopeAngle = s.agentMaxSlope;
        // Sizes become whole cells, rounded to the strict side: height and radius up, climb down.
        // With ch = 0.3, a height of 2 gives 7 cells (6.67 up) and a climb of 0.4 gives 1 (1.33
        // down).
        c.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / c.ch));
        c.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / c.ch));
        c.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / c.cs));
        c.maxEdgeLen = static_cast<int>(s.edgeMaxLength / c.cs);
        c.maxSimplificationError = s.edgeMaxError;
        // The settings hold a side length in cells while Recast wants an area, so a size of 8
        // becomes 64 cells.
        c.minRegionArea = s.regionMinSize * s.regionMinSize;
        c.mergeRegionArea = s.regionMergeSize * s.regionMergeSize;
        c.maxVertsPerPoly = s.vertsPerPoly;
        c.detailSampleDist = c.cs * s.detailSampleDistance;
        c.detailSampleMaxError = c.ch * s.detailSampleMaxError;
        // The bounds come first because the grid's width and height are derived from them and the
        // cell size.
        rcCalcBounds(verts, nv, c.bmin, c.bmax);
        rcCalcGridSize(c.bmin, c.bmax, c.cs, &c.width, &c.height);
        rcHeightfield* hf = rcAllocHeightfield();
        rcCreateHeightfield(&ctx, *hf, c.width, c.height, c.bmin, c.bmax, c.cs, c.ch);
        rcRasterizeTriangles(&ctx, verts, nv, tris.data(), areas.data(), nt, *hf, c.walkableClimb);
        // Order matters: this filter can make low obstacles walkable again, and the next two then
        // clear spans at ledges or with too little headroom.
        rcFilterLowHangingWalkableObstacles(&ctx, c.walkableClimb, *hf);
        rcFilterLedgeSpans(&ctx, c.walkableHeight, c.walkableClimb, *hf);
        rcFilterWalkableLowHeightSpans(&ctx, c.walkableHeight, *hf);
        rcCompactHeightfield* chf = rcAllocCompactHeightfield();
        rcBuildCompactHeightfield(&ctx, c.walkableHeight, c.walkableClimb, *hf, *chf);
        // The compact field now holds what the later steps need, so the span field can go. The
        // compact field itself must live until the detail mesh has sampled its heights.
        rcFreeHeightField(hf);
        // Shrinks the walkable area by the agent's radius before regions are cut, so the finished
        // mesh can treat the agent as a point.
        rcErodeWalkableArea(&ctx, c.walkableRadius, *chf);
        rcBuildDistanceField(&ctx, *chf);
        rcBuildRegions(&ctx, *chf, 0, c.minRegionArea, c.mergeRegionArea);
        rcContourSet* cset = rcAllocContourSet();
        rcBuildContours(&ctx, *chf, c.maxSimplificationError, c.maxEdgeLen, *cset);
        rcPolyMesh* pmesh = rcAllocPolyMesh();
        rcBuildPolyMesh(&ctx, *cset, c.maxVertsPerPoly, *pmesh);
        rcPolyMeshDetail* dmesh = rcAllocPolyMeshDetail();
        rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, c.detailSampleDist, c.detailSampleMaxError, *dmesh);
        // Detour's filter accepts a polygon only if it shares a flag bit with the include mask;
        // with flags left at 0 no query would enter it.
        for (int i = 0; i < pmesh->npolys; ++i)
            pmesh->flags[i] = 1;
        dtNavMeshCreateParams p{};
        p.verts = pmesh->verts;
        p.vertCount = pmesh->nverts;
        p.polys = pmesh->polys;
        p.polyAreas = pmesh->areas;
        p.polyFlags = pmesh->flags;
        p.polyCount = pmesh->npolys;
        p.nvp = pmesh->nvp;
        p.detailMeshes = dmesh->meshes;
        p.detailVerts = dmesh->verts;
        p.detailVertsCount = dmesh->nverts;
        p.detailTris = dmesh->tris;
        p.detailTriCount = dmesh->ntris;
        // Detour takes these three in world units, unlike the cell counts in c.
        p.walkableHeight = s.agentHeight;
        p.walkableRadius = s.agentRadius;
        p.walkableClimb = s.agentMaxClimb;
        rcVcopy(p.bmin, pmesh->bmin);
        rcVcopy(p.bmax, pmesh->bmax);
        p.cs = c.cs;
        p.ch = c.ch;
        p.buildBvTree = true;
        unsigned char* data = nullptr;
        int size = 0;
        dtCreateNavMeshData(&p, &data, &size);
        dtNavMesh* nav = dtAllocNavMesh();
        // DT_TILE_FREE_DATA hands the data block to the mesh, so dtFreeNavMesh releases it and it
        // needs no free of its own.
        nav->init(data, size, DT_TILE_FREE_DATA);
        benchmark::DoNotOptimize(nav);
        dtFreeNavMesh(nav);
        rcFreePolyMeshDetail(dmesh);
        rcFreePolyMesh(pmesh);
        rcFreeContourSet(cset);
        rcFreeCompactHeightfield(chf);
    }
    state.counters["triangles"] = nt;
}
BENCHMARK(BM_RawRecastBuild)->Arg(1)->Arg(2)->ArgName("map")->Unit(benchmark::kMillisecond);

/// Ours: gathering the scene's colliders, the same pipeline, and switching off unreachable polygons.
void BM_NavMeshBuild(benchmark::State& state) {
    Arena& a = arena(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Gathering the input and destroying the mesh at the end of the iteration both fall inside
        // the timing.
        auto mesh = NavMesh::build(a.surface->collectInput(), a.surface->settings());
        benchmark::DoNotOptimize(mesh.ok());
    }
}
BENCHMARK(BM_NavMeshBuild)->Arg(1)->Arg(2)->ArgName("map")->Unit(benchmark::kMillisecond);

/// The whole map scene load: objects, colliders and the navigation mesh, built (cache emptied before
/// each load) or read from the cache.
void BM_ArenaLoad(benchmark::State& state) {
    const int index = static_cast<int>(state.range(0));
    const bool cached = state.range(1) != 0;
    arena(index);  // the first load writes the cache
    // The reference stays valid through the loop because reloading a scene keeps the same engine,
    // and no other map is requested.
    Engine& engine = *arena(index).engine;
    for (auto _ : state) {
        if (!cached) {
            state.PauseTiming();
            // Deleted with the clock stopped, so the uncached runs time the load and not the file
            // removal. The directory may be absent; remove_all then does nothing.
            std::filesystem::remove_all(cacheDir() / "navmesh");
            state.ResumeTiming();
        }
        engine.world().loadSceneNow(index);
        benchmark::DoNotOptimize(arenaNavMesh());
    }
    // The reloads replaced the scene that the stored surface belonged to. The arena outlives this
    // benchmark, so its pointer is renewed for the next one that uses the same map; the stored
    // points stay as they were.
    arena(index).surface = arenaNavMesh();
}
// The product gives four runs: maps 1 and 2, each with cached 0 and 1.
BENCHMARK(BM_ArenaLoad)
    ->ArgsProduct({{1, 2}, {0, 1}})
    ->ArgNames({"map", "cached"})
    ->Unit(benchmark::kMillisecond);

constexpr std::size_t kBlock = 64;  // queries per timed block

// Gives the raw calls and the wrapper to one benchmark, raw side first, on the same pairs, so the
// two are compared within a single run instead of across separate benchmarks.
void BM_PathPair(benchmark::State& state) {
    Arena& a = arena(static_cast<int>(state.range(0)));
    const NavMesh& mesh = *a.surface->navMesh();
    dtNavMeshQuery& query = mesh.query();
    const float extents[3] = {2, 4, 2};
    NavMeshPath path;
    bench::alternate(
        state, kBlock,
        [&](std::size_t i) {
            const auto& [from, to] = a.pairs[i & 255];
            dtPolyRef startRef, endRef;
            float start[3], end[3];
            query.findNearestPoly(&from.x, extents, &mesh.filter(), &startRef, start);
            query.findNearestPoly(&to.x, extents, &mesh.filter(), &endRef, end);
            dtPolyRef polys[512];
            int count = 0;
            query.findPath(startRef, endRef, start, end, &mesh.filter(), polys, &count, 512);
            float corners[128 * 3];
            int cornerCount = 0;
            query.findStraightPath(start, end, polys, count, corners, nullptr, nullptr, &cornerCount, 128);
            benchmark::DoNotOptimize(cornerCount);
        },
        [&](std::size_t i) {
            // The same index picks the same pair as on the raw side, which keeps the work of both
            // sides comparable.
            const auto& [from, to] = a.pairs[i & 255];
            benchmark::DoNotOptimize(Navigation::calculatePath(from, to, &path));
        });
}
BENCHMARK(BM_PathPair)->Arg(1)->Arg(2)->ArgName("map")->Unit(benchmark::kMicrosecond);

// The nearest-point counterpart of BM_PathPair. The raw side searches a box of half-size 2 m and
// the wrapper gets a distance of 2 m, from the same sample.
void BM_SamplePair(benchmark::State& state) {
    Arena& a = arena(static_cast<int>(state.range(0)));
    const NavMesh& mesh = *a.surface->navMesh();
    const float extents[3] = {2, 2, 2};
    NavMeshHit hit;
    bench::alternate(
        state, kBlock,
        [&](std::size_t i) {
            dtPolyRef ref;
            float nearest[3];
            mesh.query().findNearestPoly(&a.samples[i & 255].x, extents, &mesh.filter(), &ref, nearest);
            benchmark::DoNotOptimize(ref);
        },
        [&](std::size_t i) {
            benchmark::DoNotOptimize(Navigation::samplePosition(a.samples[i & 255], &hit, 2.0f));
        });
}
BENCHMARK(BM_SamplePair)->Arg(1)->Arg(2)->ArgName("map")->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zt

// Defines main, so it has to stand outside the namespaces.
BENCHMARK_MAIN();
