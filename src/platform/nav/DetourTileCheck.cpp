/*
 * Examines a block of bytes as a Detour tile in stages, each relying on the one before: size,
 * header, total length, then the indices stored in the arrays. The header's counts decide where
 * each array starts, so nothing past the header is read until those offsets add up to exactly the
 * given size. Each stage returns an empty string when it finds no problem, and the first non-empty
 * answer ends the check.
 */
#include "platform/nav/DetourTileCheck.h"

#include <DetourNavMesh.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace zt {

namespace {

// Rounds up to a multiple of 4 by adding 3 and clearing the two low bits: 5 becomes 8, and 8
// becomes 11 and then 8 again.
constexpr std::size_t align4(std::size_t n) {
    return (n + 3) & ~std::size_t{3};
}

/// The arrays of a tile, in the order and with the padding that dtNavMesh::addTile lays them out.
struct TileLayout {
    // Byte offsets from the start of the tile. Each array starts where the padded one before it
    // stops, so `end` is the size the whole tile must have.
    std::size_t verts, polys, links, detailMeshes, detailVerts, detailTris, bvTree, offMeshCons, end;

    explicit TileLayout(const dtMeshHeader& h) {
        // Counts are checked to be non-negative first; every product fits 64 bits.
        const auto n = [](int count) { return static_cast<std::size_t>(count); };
        verts = align4(sizeof(dtMeshHeader));
        polys = verts + align4(sizeof(float) * 3 * n(h.vertCount));
        links = polys + align4(sizeof(dtPoly) * n(h.polyCount));
        detailMeshes = links + align4(sizeof(dtLink) * n(h.maxLinkCount));
        detailVerts = detailMeshes + align4(sizeof(dtPolyDetail) * n(h.detailMeshCount));
        detailTris = detailVerts + align4(sizeof(float) * 3 * n(h.detailVertCount));
        bvTree = detailTris + align4(4 * n(h.detailTriCount));
        offMeshCons = bvTree + align4(sizeof(dtBVNode) * n(h.bvNodeCount));
        end = offMeshCons + align4(sizeof(dtOffMeshConnection) * n(h.offMeshConCount));
    }
};

/// Element `index` of the array of T at `offset`, copied out (the bytes need not be aligned for T).
template <typename T>
T element(const uint8_t* data, std::size_t offset, int index) {
    T value;
    std::memcpy(&value, data + offset + sizeof(T) * static_cast<std::size_t>(index), sizeof(T));
    return value;
}

// Magic and version come first, because the other fields can be read as named only in a header of
// this version.
std::string headerProblem(const dtMeshHeader& h) {
    if (h.magic != DT_NAVMESH_MAGIC) return "not Detour navigation data";
    if (h.version != DT_NAVMESH_VERSION)
        return fmt::format("Detour tile version {}, this build reads {}", h.version, DT_NAVMESH_VERSION);
    // A negative count would turn into a huge std::size_t in TileLayout, so this has to pass
    // before a layout is made.
    for (int count : {h.polyCount, h.vertCount, h.maxLinkCount, h.detailMeshCount, h.detailVertCount,
                      h.detailTriCount, h.bvNodeCount, h.offMeshConCount, h.offMeshBase})
        if (count < 0) return "a negative count in the tile header";
    if (h.polyCount == 0) return "no polygons";
    // dtNavMesh::addTile writes the free list of links up to the last one.
    if (h.maxLinkCount == 0) return "no room for links";
    // Off-mesh polygons fill the last places of the list: with offMeshBase 10 and 2 connections,
    // polyCount must be 12. The sum is taken in 64 bits so that two large counts cannot overflow
    // it.
    if (h.offMeshBase + static_cast<int64_t>(h.offMeshConCount) != h.polyCount)
        return "the off-mesh connections do not end the polygon list";
    if (h.detailMeshCount != h.offMeshBase) return "not one detail mesh per ground polygon";
    for (int axis = 0; axis < 3; ++axis)
        if (!std::isfinite(h.bmin[axis]) || !std::isfinite(h.bmax[axis]) || h.bmax[axis] < h.bmin[axis])
            return "the tile bounds are not a box";
    // Tile lookups divide by the width and depth.
    if (!(h.bmax[0] > h.bmin[0]) || !(h.bmax[2] > h.bmin[2])) return "the tile bounds are flat";
    if (h.bvNodeCount > 0) {
        // Query boxes are quantised to 16 bits with this factor.
        const float extent = std::max({h.bmax[0] - h.bmin[0], h.bmax[1] - h.bmin[1], h.bmax[2] - h.bmin[2]});
        // For example, a factor of 5 over an extent of 100 gives 500 steps, well within the 65535
        // that 16 bits can hold.
        if (!std::isfinite(h.bvQuantFactor) || !(h.bvQuantFactor > 0) || h.bvQuantFactor * extent > 65535.0f)
            return "the bounding-volume quantisation does not fit the tile";
    }
    return {};
}

std::string polygonProblem(const uint8_t* data, const dtMeshHeader& h, const TileLayout& at) {
    for (int i = 0; i < h.polyCount; ++i) {
        const auto poly = element<dtPoly>(data, at.polys, i);
        const bool ground = i < h.offMeshBase;
        if (poly.getType() != (ground ? DT_POLYTYPE_GROUND : DT_POLYTYPE_OFFMESH_CONNECTION))
            return fmt::format("polygon {} has the wrong type", i);
        // The vertex count is bounded before the loop below, which uses it to index the fixed-size
        // `verts` and `neis` arrays of the polygon.
        if (ground ? poly.vertCount < 3 || poly.vertCount > DT_VERTS_PER_POLYGON : poly.vertCount != 2)
            return fmt::format("polygon {} has {} vertices", i, poly.vertCount);
        for (int j = 0; j < poly.vertCount; ++j) {
            if (poly.verts[j] >= h.vertCount)
                return fmt::format("polygon {} names vertex {}", i, poly.verts[j]);
            // Zero marks an edge with no neighbour, and DT_EXT_LINK marks one that leads to
            // another tile. Any other value is a polygon index plus one, so with 12 polygons 1 to
            // 12 are valid and the message subtracts one.
            const unsigned neighbour = poly.neis[j];
            if (neighbour != 0 && !(neighbour & DT_EXT_LINK) &&
                neighbour > static_cast<unsigned>(h.polyCount))
                return fmt::format("polygon {} names neighbour {}", i, neighbour - 1);
        }
    }
    for (int i = 0; i < h.detailMeshCount; ++i) {
        const auto detail = element<dtPolyDetail>(data, at.detailMeshes, i);
        // Base and count are added in 64 bits, since a base near the 32-bit limit could otherwise
        // wrap round to a small sum and pass.
        if (uint64_t{detail.vertBase} + detail.vertCount > static_cast<uint64_t>(h.detailVertCount) ||
            uint64_t{detail.triBase} + detail.triCount > static_cast<uint64_t>(h.detailTriCount))
            return fmt::format("detail mesh {} reaches past the detail arrays", i);
        // A detail triangle's corner is one of the polygon's vertices, or one of its own after them.
        const unsigned corners = element<dtPoly>(data, at.polys, i).vertCount + detail.vertCount;
        for (unsigned t = 0; t < detail.triCount; ++t) {
            const uint8_t* tri = data + at.detailTris + 4 * (std::size_t{detail.triBase} + t);
            if (tri[0] >= corners || tri[1] >= corners || tri[2] >= corners)
                return fmt::format("detail mesh {} names a vertex it does not have", i);
        }
    }
    return {};
}

std::string lookupProblem(const uint8_t* data, const dtMeshHeader& h, const TileLayout& at) {
    for (int i = 0; i < h.bvNodeCount; ++i) {
        // A leaf names a polygon; any other node holds minus the number of nodes to skip past it.
        const int index = element<dtBVNode>(data, at.bvTree, i).i;
        // Skipping may land just past the last node, which ends the walk: in a tree of 10 nodes,
        // node 7 may hold -3 but not -4. The index is widened before it is negated because the
        // lowest int has no positive counterpart.
        if (index >= h.polyCount || (index < 0 && -static_cast<int64_t>(index) > h.bvNodeCount - i))
            return fmt::format("bounding-volume node {} points outside the tree", i);
    }
    for (int i = 0; i < h.offMeshConCount; ++i)
        if (element<dtOffMeshConnection>(data, at.offMeshCons, i).poly != h.offMeshBase + i)
            return fmt::format("off-mesh connection {} names the wrong polygon", i);
    return {};
}

}  // namespace

std::string detourTileProblem(const uint8_t* data, std::size_t size) {
    // Comes before any read, so empty input is refused without touching `data`.
    if (size < sizeof(dtMeshHeader)) return fmt::format("{} bytes, shorter than a tile header", size);
    if (size > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return "larger than Detour can address";  // it takes a tile's size as an int
    dtMeshHeader header;
    std::memcpy(&header, data, sizeof header);
    if (std::string problem = headerProblem(header); !problem.empty()) return problem;
    const TileLayout layout(header);
    // Equality refuses surplus bytes as well as missing ones. The later stages use the layout's
    // offsets without comparing them to `size` again.
    if (layout.end != size)
        return fmt::format("the header's counts make a tile of {} bytes, the data has {}", layout.end, size);
    if (std::string problem = polygonProblem(data, header, layout); !problem.empty()) return problem;
    return lookupProblem(data, header, layout);
}

}  // namespace zt
