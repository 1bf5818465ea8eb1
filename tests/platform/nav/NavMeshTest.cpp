// Building navigation meshes from scene colliders, sampling, path planning and the disk cache.
#include <DetourNavMesh.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <utility>

#include "platform/core/Log.h"
#include "platform/nav/NavFixture.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavMeshCache.h"
#include "support/LogCapture.h"

namespace zt::test {
namespace {

using NavMeshTest = NavFixture;

TEST_F(NavMeshTest, PathsGoAroundObstaclesAndUpRamps) {
    buildLevel();
    NavMeshPath path;
    // Across the wall: the path turns round one of its ends (z = +-10).
    ASSERT_TRUE(Navigation::calculatePath({-5, 0, 0}, {5, 0, 0}, &path));
    EXPECT_EQ(path.status, NavPathStatus::complete);
    ASSERT_GE(path.corners.size(), 3u);
    // The shortest way round an end of the wall is two legs from x = 5 to x = 0 over 10 units of
    // z, each sqrt(125), or about 22.4 together. The straight line through the wall would be only
    // 10, and 0.5 is left as slack.
    EXPECT_GT(path.length(), 2 * std::sqrt(25.0f + 100.0f) - 0.5f);
    for (glm::vec3 c : path.corners)
        EXPECT_FALSE(std::abs(c.x) < 0.5f && std::abs(c.z) < 10.0f) << c.x << "," << c.z;

    // Onto the platform: only by the ramp, which ends at the platform's south edge (z = 7).
    ASSERT_TRUE(Navigation::calculatePath({2, 0, -5}, {10, 2, 11}, &path));
    EXPECT_EQ(path.status, NavPathStatus::complete);
    EXPECT_NEAR(path.corners.back().y, 2.0f, 0.2f);
    bool viaRamp = false;
    // The ramp is 3 wide around x = 10 and its foot lies at z = 2, so a corner within 1.6 of the
    // centre line and between z = 1.5 and 3 counts as entering there. One such corner is enough.
    for (glm::vec3 c : path.corners)
        viaRamp = viaRamp || (std::abs(c.x - 10) < 1.6f && c.z > 1.5f && c.z < 3.0f);
    EXPECT_TRUE(viaRamp) << "the path enters the ramp at its foot";
}

TEST_F(NavMeshTest, SamplingFindsTheNearestPointWithinTheDistanceOnly) {
    buildLevel();
    NavMeshHit hit;
    ASSERT_TRUE(Navigation::samplePosition({5, 0.5f, 5}, &hit, 1.0f));
    EXPECT_NEAR(hit.position.y, 0.0f, 0.15f);
    // The reported distance is measured from the query point in three dimensions, so the height of
    // 0.5 above the floor is part of it.
    EXPECT_NEAR(hit.distance, glm::distance(glm::vec3(5, 0.5f, 5), hit.position), 1e-4f);
    EXPECT_FALSE(Navigation::samplePosition({5, 10, 5}, &hit, 2.0f)) << "far above the floor";
    // The floor is 10 below the query point: a reach of 2 misses it and 10.5 just gets there.
    EXPECT_TRUE(Navigation::samplePosition({5, 10, 5}, &hit, 10.5f));
    EXPECT_FALSE(Navigation::samplePosition({100, 0, 100}, &hit, 5.0f)) << "off the map";
    // Inside the wall the nearest point is beside it, an agent's radius and more away.
    ASSERT_TRUE(Navigation::samplePosition({0, 0, 0}, &hit, 2.0f));
    EXPECT_GE(std::abs(hit.position.x), 0.5f + 0.35f);
}

TEST_F(NavMeshTest, UnreachableTopsAreSwitchedOffAndCratesAreObstacles) {
    // The queries go to this mesh directly and not through Navigation, so the second surface
    // created below cannot change which mesh answers.
    const NavMesh* mesh = buildLevel()->navMesh();
    NavMeshHit hit;
    // The pillar's top is walkable ground that no path reaches: not part of the mesh.
    EXPECT_FALSE(mesh->samplePosition({-10, 4, -10}, 0.5f, &hit));
    // The crate's top is never walkable, and the floor under it is carved out.
    EXPECT_FALSE(mesh->samplePosition({-8, 1, 8}, 0.5f, &hit));
    ASSERT_TRUE(mesh->samplePosition({-8, 0, 8}, 2.0f, &hit));
    // Horizontal distance from the crate's centre at (-8, 8). The crate is 1.2 wide, so 0.6
    // reaches its side and the rest is the clearance kept for an agent.
    EXPECT_GT(glm::length(glm::vec2(hit.position.x + 8, hit.position.z - 8)), 0.6f + 0.35f);
    // Without seeds nothing is switched off: the pillar's top is then on the mesh.
    NavMeshSurface* all = GameObject::create("all")->addComponent<NavMeshSurface>();
    EXPECT_TRUE(all->navMesh()->samplePosition({-10, 4, -10}, 0.5f, &hit));
    EXPECT_GT(all->navMesh()->polygonCount(), mesh->polygonCount());
}

TEST_F(NavMeshTest, AGoalCutOffFromTheStartGivesAPartialPath) {
    {
        ConstructionScope scope;
        box({0, -0.5f, 0}, {30, 1, 30}, "floor");
        // At a length of 30 the wall spans the whole floor and leaves no gap at either end.
        box({0, 1, 0}, {1, 2, 30}, "wall");  // splits the floor in two halves
        auto* surface = GameObject::create("navmesh")->addComponent<NavMeshSurface>();
        // One seed on each side keeps both halves switched on. With a single seed the other half
        // would be pruned as unreachable, and the goal would have no ground of its own to be cut
        // off from.
        surface->seedPoints({{-5, 0, 0}, {5, 0, 0}});
    }
    NavMeshPath path;
    ASSERT_TRUE(Navigation::calculatePath({-5, 0, 0}, {5, 0, 0}, &path));
    EXPECT_EQ(path.status, NavPathStatus::partial);
    // A partial path ends on the start's side of the wall, so its last corner has a negative x.
    EXPECT_LT(path.corners.back().x, 0.0f);
}

TEST_F(NavMeshTest, TheCacheIsWrittenReadBackAndRebuiltWhenDamaged) {
    NavMeshSurface* surface = buildLevel("testlevel-1234");
    // The cache directory is private to the fixture, so the first build finds no file, works from
    // the colliders and writes one.
    EXPECT_FALSE(surface->loadedFromCache());
    const std::filesystem::path file = surface->cacheFile();
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(file.parent_path().parent_path(), cache.path()) << "under the cache directory";
    const int polygons = surface->navMesh()->polygonCount();

    // Key and settings are unchanged, so this build looks up the file that the first one wrote.
    ASSERT_TRUE(surface->build());
    EXPECT_TRUE(surface->loadedFromCache());
    EXPECT_EQ(surface->navMesh()->polygonCount(), polygons) << "the pruning is kept in the cache";
    NavMeshPath path;
    EXPECT_TRUE(Navigation::calculatePath({-5, 0, 0}, {5, 0, 0}, &path));

    // Other settings use another file; a damaged file is rebuilt and rewritten.
    NavMeshBuildSettings coarse;
    coarse.cellSize = 0.3f;
    surface->settings(coarse);
    EXPECT_NE(surface->cacheFile(), file);
    // Back to the default settings that the first build used, so the surface looks at the original
    // file again, which is damaged next.
    surface->settings({});
    {
        // Opening for both reading and writing keeps the existing contents. Only 8 bytes from
        // offset 200 are replaced and the length stays the same, so the checksum has to catch it.
        // The scope closes the file before the rebuild reads it.
        std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(200);
        f.write("garbage!", 8);
    }
    std::vector<std::string> lines;
    {
        test::LogCapture log;
        ASSERT_TRUE(surface->build());
        // The capture ends with this scope, so its lines are copied out for the checks below.
        lines = log.lines;
    }
    EXPECT_FALSE(surface->loadedFromCache());
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("checksum") != std::string::npos && l.find("rebuilding") != std::string::npos;
    }));
    ASSERT_TRUE(surface->build());
    EXPECT_TRUE(surface->loadedFromCache()) << "rewritten after the rebuild";

    // A hostile key cannot leave the cache directory.
    surface->cacheKey("../../etc/passwd");
    EXPECT_EQ(surface->cacheFile().parent_path(), cache.path() / "navmesh");
}

// Each damage keeps the cache file's own checksum right (the file is written after it), so only the
// tile check stands between these bytes and Detour.
TEST_F(NavMeshTest, ACacheWhoseTileIsDamagedIsRebuiltWithoutReachingDetour) {
    NavMeshSurface* surface = buildLevel("damaged-tile");
    // Each damage below is applied to a fresh copy of these bytes.
    const std::vector<uint8_t> good = surface->navMesh()->serialize();
    // Where Detour itself finds each array: a copy that outlives the surface's rebuilds.
    const auto layout = NavMesh::deserialize(good);
    ASSERT_TRUE(layout) << layout.error();
    // The const view selects Detour's public getTile(int); the overload for a non-const mesh is
    // private.
    const dtMeshTile& tile = *std::as_const(layout.value()->detour()).getTile(0);
    // Detour's array pointers point into the tile's single data block, so subtracting its start
    // gives the position of the same item in the serialized bytes.
    const auto offsetOf = [&](const void* p) { return static_cast<const uint8_t*>(p) - tile.data; };
    // The tile starts with its header. It is copied out, changed and copied back, because a byte
    // vector should not be accessed as if it held a dtMeshHeader.
    const auto header = [](std::vector<uint8_t>& bytes, auto change) {
        dtMeshHeader h;
        std::memcpy(&h, bytes.data(), sizeof h);
        change(h);
        std::memcpy(bytes.data(), &h, sizeof h);
    };
    // The offset comes from the intact tile, so this works only on bytes whose arrays have not
    // been moved or cut.
    const auto poly = [&](std::vector<uint8_t>& bytes, int index, auto change) {
        dtPoly p;
        uint8_t* at = bytes.data() + offsetOf(&tile.polys[index]);
        std::memcpy(&p, at, sizeof p);
        change(p);
        std::memcpy(at, &p, sizeof p);
    };
    struct Damage {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> apply;
    };
    const Damage damages[] = {
        {"cut to half", [](auto& b) { b.resize(b.size() / 2); }},
        {"cut to the header", [](auto& b) { b.resize(sizeof(dtMeshHeader)); }},
        {"cut by one byte", [](auto& b) { b.pop_back(); }},
        {"bytes after the tile", [](auto& b) { b.resize(b.size() + 64, 0); }},
        {"polygon count too large", [&](auto& b) { header(b, [](dtMeshHeader& h) { h.polyCount *= 50; }); }},
        {"vertex count too large", [&](auto& b) { header(b, [](dtMeshHeader& h) { h.vertCount += 1000; }); }},
        {"negative detail triangle count",
         [&](auto& b) { header(b, [](dtMeshHeader& h) { h.detailTriCount = -h.detailTriCount; }); }},
        {"counts traded so the size still matches",
         [&](auto& b) {
             header(b, [](dtMeshHeader& h) {
                 // Three links more and three vertices fewer are +36 and -36 bytes, so the total
                 // size alone cannot reveal the change.
                 h.maxLinkCount += 3;  // 12 bytes a link, 12 a vertex
                 h.vertCount -= 3;
             });
         }},
        {"no links",
         [&](auto& b) {
             header(b, [](dtMeshHeader& h) {
                 // A link takes the space of three detail triangles, 12 bytes against 3 times 4,
                 // so the size still adds up while no room for links remains.
                 h.detailTriCount += h.maxLinkCount * 3;  // 4 bytes a triangle
                 h.maxLinkCount = 0;
             });
         }},
        {"flat bounds", [&](auto& b) { header(b, [](dtMeshHeader& h) { h.bmax[0] = h.bmin[0]; }); }},
        {"a polygon corner past the vertices",
         [&](auto& b) { poly(b, 0, [](dtPoly& p) { p.verts[1] = 60000; }); }},
        {"a polygon with too many corners",
         [&](auto& b) { poly(b, 1, [](dtPoly& p) { p.vertCount = 200; }); }},
        {"a neighbour past the polygons",
         [&](auto& b) { poly(b, 2, [](dtPoly& p) { p.neis[0] = 0x7fff; }); }},
        {"a detail triangle corner the polygon lacks",
         [&](auto& b) { b[offsetOf(&tile.detailTris[tile.detailMeshes[0].triBase * 4])] = 250; }},
        {"a detail mesh past the detail triangles",
         [&](auto& b) {
             dtPolyDetail d = tile.detailMeshes[0];
             d.triBase = 1u << 30;
             std::memcpy(b.data() + offsetOf(&tile.detailMeshes[0]), &d, sizeof d);
         }},
        {"a tree leaf past the polygons",
         [&](auto& b) {
             // In Detour's bounding volume tree a node with a non-negative i is a leaf, and i is
             // its polygon index; inner nodes hold a negative escape offset. The first leaf found
             // is the one to be damaged.
             const int leaf =
                 static_cast<int>(std::find_if(tile.bvTree, tile.bvTree + tile.header->bvNodeCount,
                                               [](const dtBVNode& n) { return n.i >= 0; }) -
                                  tile.bvTree);
             const int far = 1 << 20;
             std::memcpy(b.data() + offsetOf(&tile.bvTree[leaf].i), &far, sizeof far);
         }},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.what);
        std::vector<uint8_t> bytes = good;
        damage.apply(bytes);
        // Refused directly first, to get the exact error text that the surface must log when it
        // meets the same bytes in its cache.
        const auto refused = NavMesh::deserialize(bytes);
        ASSERT_FALSE(refused);
        const std::string& error = refused.error();
        std::string why;
        // Written under the surface's own path and settings hash, so the file is taken for its own
        // and gets as far as the tile check.
        ASSERT_TRUE(navcache::write(surface->cacheFile(), surface->settings().hash(), bytes, &why)) << why;
        // A new capture for each damage, so warnings from earlier rounds cannot satisfy the
        // checks.
        test::LogCapture log;
        ASSERT_TRUE(surface->build());
        EXPECT_FALSE(surface->loadedFromCache());
        EXPECT_TRUE(log.warned(error)) << error;
        EXPECT_TRUE(log.warned("rebuilding"));
        NavMeshPath path;
        EXPECT_TRUE(Navigation::calculatePath({-5, 0, 0}, {5, 0, 0}, &path)) << "the rebuilt mesh is in use";
    }
    // The last round left a rebuilt tile in the cache, and nothing has damaged it since.
    ASSERT_TRUE(surface->build());
    EXPECT_TRUE(surface->loadedFromCache()) << "the rebuilt tile was written back and passes the check";
}

TEST_F(NavMeshTest, SerializedBytesRoundTripAndGarbageIsRefused) {
    const NavMesh* mesh = buildLevel()->navMesh();
    const std::vector<uint8_t> bytes = mesh->serialize();
    auto copy = NavMesh::deserialize(bytes);
    ASSERT_TRUE(copy) << copy.error();
    EXPECT_EQ(copy.value()->polygonCount(), mesh->polygonCount());
    // A mesh made from the same bytes is still a different mesh and has an id of its own.
    EXPECT_NE(copy.value()->id(), mesh->id());
    // One input is 100 bytes that form no tile, the other has no bytes at all; both must give an
    // error and no mesh.
    for (const std::vector<uint8_t>& garbage : {std::vector<uint8_t>(100, 7), std::vector<uint8_t>{}}) {
        const auto refused = NavMesh::deserialize(garbage);
        ASSERT_FALSE(refused);
        EXPECT_NE(refused.error().find("not a usable navigation tile"), std::string::npos) << refused.error();
    }
}

TEST_F(NavMeshTest, NoGeometryBuildsNothing) {
    const auto built = NavMesh::build({}, {});
    ASSERT_FALSE(built);
    EXPECT_EQ(built.error(), "no walkable geometry");
    // This test creates no surface, so there is no mesh to search, and the query has to fail even
    // with a wide reach and no place for a hit.
    EXPECT_FALSE(Navigation::samplePosition({0, 0, 0}, nullptr, 10)) << "no active mesh";
}

}  // namespace
}  // namespace zt::test
