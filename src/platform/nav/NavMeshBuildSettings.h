#pragma once
// How a navigation mesh is built: the voxel resolution and the one agent size every mesh is made for
// (the game's fighters). Changing any value changes hash(), which keys the on-disk cache.
#include <cstdint>

namespace zt {

struct NavMeshBuildSettings {
    float cellSize = 0.2f;        ///< horizontal voxel size, metres
    float cellHeight = 0.1f;      ///< vertical voxel size, metres
    float agentHeight = 1.8f;     ///< clearance needed above walkable ground
    float agentRadius = 0.4f;     ///< the mesh keeps this far from walls
    float agentMaxClimb = 0.3f;   ///< highest step between walkable surfaces (a mover's step offset)
    float agentMaxSlope = 45.0f;  ///< steepest walkable slope, degrees
    int regionMinSize = 8;        ///< islands smaller than this many cells squared are dropped
    int regionMergeSize = 20;
    float edgeMaxLength = 12.0f;
    float edgeMaxError = 1.3f;
    int vertsPerPoly = 6;
    float detailSampleDistance = 6.0f;
    float detailSampleMaxError = 1.0f;

    uint64_t hash() const;
};

}  // namespace zt
