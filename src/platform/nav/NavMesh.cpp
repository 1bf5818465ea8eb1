/*
 * Builds a one-tile Detour mesh from triangles with Recast, or loads one from bytes, and answers
 * nearest-point and path queries on it. Both routes end in fromDetourData, which takes over the
 * tile's memory and pairs the mesh with a query object. Polygon flags carry what is walkable:
 * build sets them, disableUnreachable clears them, and the query filter passes over polygons whose
 * flags are 0. The flags lie inside the tile's own bytes, so a serialized mesh keeps its disabled
 * polygons and loading needs no seeds.
 */
#include "platform/nav/NavMesh.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <cmath>
#include <cstring>
#include <numeric>
#include <unordered_set>

#include "platform/core/Log.h"
#include "platform/nav/DetourTileCheck.h"

namespace zt {

namespace {

// A route through more polygons than this is cut off at its far end, which calculatePath then
// reports as partial.
constexpr int kMaxPathPolys = 512;
constexpr int kMaxStraightPath = 128;
// The node pool of one search. A search that uses it up ends with the best route found so far, so
// a larger value reaches further at the cost of memory in every mesh.
constexpr int kMaxSearchNodes = 4096;
constexpr unsigned short kWalkFlag = 1;

uint32_t nextMeshId() {
    static uint32_t id = 0;
    return ++id;
}

/// Forwards Recast's warnings and errors to the log; progress lines are dropped.
class BuildContext final : public rcContext {
  public:
    // The base class is built enabled because it calls doLog only while logging is on; that also
    // turns the timers on, so they are switched off again.
    BuildContext() : rcContext(true) { enableTimer(false); }

  protected:
    void doLog(const rcLogCategory category, const char* message, const int) override {
        if (category == RC_LOG_ERROR)
            log::warn("navmesh build: {}", message);
        else if (category == RC_LOG_WARNING)
            log::info("navmesh build: {}", message);
    }
};

// The free function is a template argument, so the deleter stores nothing. With these pointers
// every early return in build releases what was allocated up to then.
template <typename T, void (*Free)(T*)>
struct RcDeleter {
    void operator()(T* p) const { Free(p); }
};
using Heightfield = std::unique_ptr<rcHeightfield, RcDeleter<rcHeightfield, rcFreeHeightField>>;
using CompactHeightfield =
    std::unique_ptr<rcCompactHeightfield, RcDeleter<rcCompactHeightfield, rcFreeCompactHeightfield>>;
using ContourSet = std::unique_ptr<rcContourSet, RcDeleter<rcContourSet, rcFreeContourSet>>;
using PolyMesh = std::unique_ptr<rcPolyMesh, RcDeleter<rcPolyMesh, rcFreePolyMesh>>;
using PolyMeshDetail = std::unique_ptr<rcPolyMeshDetail, RcDeleter<rcPolyMeshDetail, rcFreePolyMeshDetail>>;

using MeshResult = Result<std::unique_ptr<NavMesh>>;

// Mixes in one byte at a time, xor first and then multiply as FNV-1a does, so the same values fed
// in another order give another hash.
void hashMix(uint64_t& h, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        h ^= bytes[i];
        h *= 1099511628211ull;
    }
}

}  // namespace

// Hashes the raw bytes of the listed fields in this order. Only listed settings count, and
// reordering the lists changes the hash of unchanged settings.
uint64_t NavMeshBuildSettings::hash() const {
    uint64_t h = 1469598103934665603ull;
    for (float f : {cellSize, cellHeight, agentHeight, agentRadius, agentMaxClimb, agentMaxSlope,
                    edgeMaxLength, edgeMaxError, detailSampleDistance, detailSampleMaxError})
        hashMix(h, &f, sizeof f);
    for (int i : {regionMinSize, regionMergeSize, vertsPerPoly})
        hashMix(h, &i, sizeof i);
    return h;
}

NavMesh::NavMesh() : _filter(std::make_unique<dtQueryFilter>()), _id(nextMeshId()) {}

NavMesh::~NavMesh() {
    // The query goes first because it points into the mesh. Either pointer may still be null when
    // fromDetourData gave up halfway, and Detour's free functions accept that.
    dtFreeNavMeshQuery(_query);
    dtFreeNavMesh(_mesh);
}

// Takes ownership of `data` on every path, success or failure, so the caller must not free it. The
// block must come from Detour's allocator, because dtFree releases it.
Result<std::unique_ptr<NavMesh>> NavMesh::fromDetourData(unsigned char* data, int size) {
    std::unique_ptr<NavMesh> mesh(new NavMesh());
    mesh->_mesh = dtAllocNavMesh();
    if (!mesh->_mesh) {
        dtFree(data);
        return MeshResult::failure("out of memory");
    }
    // The mesh owns the data once its tile is added; a failed init has not taken it.
    if (dtStatusFailed(mesh->_mesh->init(data, size, DT_TILE_FREE_DATA))) {
        dtFree(data);
        return MeshResult::failure("the navigation data is not a valid Detour tile");
    }
    mesh->_query = dtAllocNavMeshQuery();
    // No dtFree here: the tile already belongs to the mesh, and the destructor of `mesh` releases
    // both on return.
    if (!mesh->_query || dtStatusFailed(mesh->_query->init(mesh->_mesh, kMaxSearchNodes))) {
        return MeshResult::failure("cannot make a navigation query");
    }
    return mesh;
}

Result<std::unique_ptr<NavMesh>> NavMesh::build(const NavMeshInput& input, const NavMeshBuildSettings& s) {
    // Three consecutive points make a triangle, and an incomplete last one is left out: 8 points
    // give 2 triangles.
    const int triangleCount = static_cast<int>(input.triangles.size() / 3);
    if (triangleCount == 0) {
        return MeshResult::failure("no walkable geometry");
    }
    BuildContext ctx;
    std::vector<float> verts(input.triangles.size() * 3);
    std::memcpy(verts.data(), input.triangles.data(), verts.size() * sizeof(float));
    const int vertCount = triangleCount * 3;
    std::vector<int> tris(static_cast<std::size_t>(vertCount));
    // Triangles share no vertices, so the index list is simply 0, 1, 2 and so on.
    std::iota(tris.begin(), tris.end(), 0);
    std::vector<unsigned char> areas(static_cast<std::size_t>(triangleCount), RC_NULL_AREA);
    // Raises triangles from the null area to walkable when their normal points up within the slope
    // limit, so the winding of the input matters: a floor wound the other way stays unwalkable.
    rcMarkWalkableTriangles(&ctx, s.agentMaxSlope, verts.data(), vertCount, tris.data(), triangleCount,
                            areas.data());
    // Runs after the slope marking, which would otherwise make flat obstacles walkable again. They
    // are still rasterised, so they take up space. A list shorter than the triangles leaves the
    // rest as ordinary geometry.
    for (std::size_t i = 0; i < input.obstacle.size() && i < areas.size(); ++i)
        if (input.obstacle[i]) areas[i] = RC_NULL_AREA;

    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentMaxSlope;
    // Rounding favours clearance: height and radius go up, climb goes down. With cells 0.2 high,
    // an agent 1.9 tall needs 10 voxels (9.5 rounded up) and a climb of 0.5 allows 2 (2.5 rounded
    // down).
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(s.edgeMaxLength / cfg.cs);
    cfg.maxSimplificationError = s.edgeMaxError;
    // The settings give the side of a square in cells and Recast wants its area, so 8 becomes 64.
    cfg.minRegionArea = s.regionMinSize * s.regionMinSize;
    cfg.mergeRegionArea = s.regionMergeSize * s.regionMergeSize;
    // Detour refuses a tile whose polygons may have more than DT_VERTS_PER_POLYGON vertices, so a
    // larger setting fails only at dtCreateNavMeshData.
    cfg.maxVertsPerPoly = s.vertsPerPoly;
    // A distance below 0.9 turns height sampling off; otherwise it is a multiple of the cell size,
    // so 6 with cells of 0.3 samples every 1.8 units.
    cfg.detailSampleDist = s.detailSampleDistance < 0.9f ? 0 : cfg.cs * s.detailSampleDistance;
    cfg.detailSampleMaxError = cfg.ch * s.detailSampleMaxError;
    rcCalcBounds(verts.data(), vertCount, cfg.bmin, cfg.bmax);
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

    Heightfield solid(rcAllocHeightfield());
    if (!solid ||
        !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
        return MeshResult::failure("cannot allocate the voxel grid");
    }
    if (!rcRasterizeTriangles(&ctx, verts.data(), vertCount, tris.data(), areas.data(), triangleCount, *solid,
                              cfg.walkableClimb)) {
        return MeshResult::failure("cannot rasterise the geometry");
    }
    // This filter makes low steps walkable, while the two after it take walkability away. Run
    // later, it could bring back spans they had removed.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    CompactHeightfield chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf)) {
        return MeshResult::failure("cannot build the compact heightfield");
    }
    // The compact heightfield holds all that the later steps read, so the voxel grid is released
    // early to lower peak memory.
    solid.reset();
    // Shrinking the area by the agent's radius lets later queries treat the agent as a point. The
    // distance field must exist before the regions, which are grown from it.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf) || !rcBuildDistanceField(&ctx, *chf) ||
        !rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) {
        return MeshResult::failure("cannot build walkable regions");
    }
    ContourSet contours(rcAllocContourSet());
    if (!contours || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours)) {
        return MeshResult::failure("cannot trace region contours");
    }
    PolyMesh poly(rcAllocPolyMesh());
    if (!poly || !rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *poly)) {
        return MeshResult::failure("cannot build polygons");
    }
    PolyMeshDetail detail(rcAllocPolyMeshDetail());
    if (!detail ||
        !rcBuildPolyMeshDetail(&ctx, *poly, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *detail)) {
        return MeshResult::failure("cannot build the detail mesh");
    }
    // Erosion and the minimum region size can remove everything without any step failing, so an
    // empty result needs its own test.
    if (poly->npolys == 0) {
        return MeshResult::failure("no walkable surface is large enough for an agent");
    }
    // Flags start at 0, which the default query filter excludes: mark every walkable polygon.
    for (int i = 0; i < poly->npolys; ++i)
        poly->flags[i] = poly->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;

    dtNavMeshCreateParams params{};
    params.verts = poly->verts;
    params.vertCount = poly->nverts;
    params.polys = poly->polys;
    params.polyAreas = poly->areas;
    params.polyFlags = poly->flags;
    params.polyCount = poly->npolys;
    params.nvp = poly->nvp;
    params.detailMeshes = detail->meshes;
    params.detailVerts = detail->verts;
    params.detailVertsCount = detail->nverts;
    params.detailTris = detail->tris;
    params.detailTriCount = detail->ntris;
    // These three are in world units, unlike the voxel counts of the same names in `cfg`.
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.agentMaxClimb;
    rcVcopy(params.bmin, poly->bmin);
    rcVcopy(params.bmax, poly->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &data, &size)) {
        return MeshResult::failure("cannot create the Detour tile (too many vertices?)");
    }
    // fromDetourData now owns `data`, so nothing is freed here even when it fails.
    auto mesh = fromDetourData(data, size);
    if (mesh && !input.seeds.empty()) mesh.value()->disableUnreachable(input.seeds);
    return mesh;
}

// Floods outwards from the polygons nearest the seeds, then clears the flags of every polygon the
// flood did not reach, such as roof tops or closed rooms.
void NavMesh::disableUnreachable(const std::vector<glm::vec3>& seeds) {
    std::unordered_set<dtPolyRef> reached;
    std::vector<dtPolyRef> open;
    for (glm::vec3 seed : seeds) {
        dtPolyRef ref = 0;
        float nearest[3];
        _query->findNearestPoly(&seed.x, &searchExtents.x, _filter.get(), &ref, nearest);
        // A seed with no polygon within searchExtents leaves `ref` at 0 and is ignored; if that
        // happens to all of them, the whole mesh is disabled. A polygon enters `open` only when
        // first inserted in `reached`, which ends the flood on loops.
        if (ref && reached.insert(ref).second) open.push_back(ref);
    }
    while (!open.empty()) {
        const dtPolyRef ref = open.back();
        open.pop_back();
        const dtMeshTile* tile = nullptr;
        const dtPoly* poly = nullptr;
        _mesh->getTileAndPolyByRefUnsafe(ref, &tile, &poly);
        // A polygon's links form a chain of indices into the tile's link array, ended by
        // DT_NULL_LINK.
        for (unsigned int link = poly->firstLink; link != DT_NULL_LINK; link = tile->links[link].next) {
            const dtPolyRef next = tile->links[link].ref;
            if (next && reached.insert(next).second) open.push_back(next);
        }
    }
    // The const reference is needed to call getTile, whose non-const overload is private in
    // Detour.
    const dtNavMesh& mesh = *_mesh;
    for (int t = 0; t < mesh.getMaxTiles(); ++t) {
        const dtMeshTile* tile = mesh.getTile(t);
        if (!tile || !tile->header) continue;
        const dtPolyRef base = mesh.getPolyRefBase(tile);
        for (int p = 0; p < tile->header->polyCount; ++p) {
            // A reference holds the polygon's index in its low bits, so or-ing it into the tile's
            // base gives the same value the flood stored.
            const dtPolyRef ref = base | static_cast<dtPolyRef>(p);
            if (!reached.count(ref)) _mesh->setPolyFlags(ref, 0);
        }
    }
}

Result<std::unique_ptr<NavMesh>> NavMesh::deserialize(const std::vector<uint8_t>& bytes) {
    // Must come before fromDetourData, since Detour follows the counts and indices as they stand.
    // It also ensures that the size fits the int casts below.
    if (std::string problem = detourTileProblem(bytes.data(), bytes.size()); !problem.empty()) {
        return MeshResult::failure("not a usable navigation tile: " + problem);
    }
    // Copied into Detour's own memory because the mesh will free the block, while the caller's
    // vector keeps its bytes.
    auto* data = static_cast<unsigned char*>(dtAlloc(static_cast<int>(bytes.size()), DT_ALLOC_PERM));
    if (!data) {
        return MeshResult::failure("out of memory");
    }
    std::memcpy(data, bytes.data(), bytes.size());
    return fromDetourData(data, static_cast<int>(bytes.size()));
}

std::vector<uint8_t> NavMesh::serialize() const {
    const dtNavMesh& mesh = *_mesh;
    // Tile 0 is the whole mesh, because fromDetourData initialises it from a single tile.
    const dtMeshTile* tile = mesh.getTile(0);
    if (!tile || !tile->data) return {};
    return std::vector<uint8_t>(tile->data, tile->data + tile->dataSize);
}

int NavMesh::polygonCount() const {
    const dtNavMesh& mesh = *_mesh;
    int count = 0;
    for (int t = 0; t < mesh.getMaxTiles(); ++t) {
        const dtMeshTile* tile = mesh.getTile(t);
        if (!tile || !tile->header) continue;
        // Disabled polygons stay in the tile, so polyCount alone would include them.
        for (int p = 0; p < tile->header->polyCount; ++p)
            if (tile->polys[p].flags != 0) ++count;
    }
    return count;
}

bool NavMesh::samplePosition(glm::vec3 point, float maxDistance, NavMeshHit* hit) const {
    // Written as a negation so that NaN is refused along with zero and negative distances.
    if (!(maxDistance > 0)) return false;
    const glm::vec3 extents(maxDistance);
    dtPolyRef ref = 0;
    glm::vec3 nearest;
    // Finding nothing in the box still counts as success in Detour, with `ref` left at 0, so both
    // must be tested.
    if (dtStatusFailed(_query->findNearestPoly(&point.x, &extents.x, _filter.get(), &ref, &nearest.x)) ||
        !ref)
        return false;
    const float distance = glm::distance(point, nearest);
    // The search box is a cube, whose corners lie further away than its sides: with a maxDistance
    // of 1 it can find a point about 1.73 away.
    if (distance > maxDistance) return false;
    if (hit) *hit = {nearest, distance};
    return true;
}

// Every outcome overwrites `path` when it is given, so a failed call leaves no corners from an
// earlier one.
bool NavMesh::calculatePath(glm::vec3 from, glm::vec3 to, NavMeshPath* path) const {
    NavMeshPath result;
    dtPolyRef startRef = 0, endRef = 0;
    glm::vec3 start, end;
    _query->findNearestPoly(&from.x, &searchExtents.x, _filter.get(), &startRef, &start.x);
    _query->findNearestPoly(&to.x, &searchExtents.x, _filter.get(), &endRef, &end.x);
    if (!startRef || !endRef) {
        if (path) *path = std::move(result);
        return false;
    }
    dtPolyRef polys[kMaxPathPolys];
    int polyCount = 0;
    const dtStatus status =
        _query->findPath(startRef, endRef, &start.x, &end.x, _filter.get(), polys, &polyCount, kMaxPathPolys);
    if (dtStatusFailed(status) || polyCount == 0) {
        if (path) *path = std::move(result);
        return false;
    }
    // When the goal cannot be reached, findPath leads to the polygon nearest to it, so the last
    // polygon differs from endRef.
    const bool partial = dtStatusDetail(status, DT_PARTIAL_RESULT) || polys[polyCount - 1] != endRef;
    // Moves the end onto the last polygon reached, since the straight path has to finish inside
    // the corridor.
    if (partial) _query->closestPointOnPoly(polys[polyCount - 1], &end.x, &end.x, nullptr);
    float corners[kMaxStraightPath * 3];
    int cornerCount = 0;
    // Pulls the corridor tight and returns only its turning points with both ends: a clear
    // straight walk gives 2 corners, however many polygons it crosses.
    _query->findStraightPath(&start.x, &end.x, polys, polyCount, corners, nullptr, nullptr, &cornerCount,
                             kMaxStraightPath);
    result.corners.reserve(static_cast<std::size_t>(cornerCount));
    for (int i = 0; i < cornerCount; ++i)
        result.corners.emplace_back(corners[3 * i], corners[3 * i + 1], corners[3 * i + 2]);
    result.status = partial ? NavPathStatus::partial : NavPathStatus::complete;
    if (path) *path = std::move(result);
    // A partial path also returns true, so callers that need to arrive must look at the status.
    return true;
}

}  // namespace zt
