#pragma once
// A built navigation mesh (one Detour tile) with its query object. Built from world triangles with
// Recast, or read back from the bytes serialize() wrote. Queries reach only enabled polygons: the
// builder switches off every polygon that cannot be reached from the input's seed points (tops of
// crates and walls would otherwise be islands the agents could be sent to).
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Result.h"
#include "platform/nav/NavMeshBuildSettings.h"
#include "platform/nav/NavTypes.h"

class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;

namespace zt {

/// The input of a build.
struct NavMeshInput {
    std::vector<glm::vec3> triangles;  ///< three points per triangle, world space
    /// Per triangle: 1 for solid geometry that must never be walked on (loose crates), else 0. May be
    /// empty (nothing is an obstacle only).
    std::vector<uint8_t> obstacle;
    /// Polygons not connected to the polygon under one of these points are switched off; empty keeps all.
    std::vector<glm::vec3> seeds;
};

class NavMesh {
  public:
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    /// Builds a mesh, or says why it cannot.
    static Result<std::unique_ptr<NavMesh>> build(const NavMeshInput& input,
                                                  const NavMeshBuildSettings& settings);
    /// A mesh from serialize()'s bytes, or why they are not a valid mesh.
    static Result<std::unique_ptr<NavMesh>> deserialize(const std::vector<uint8_t>& bytes);
    std::vector<uint8_t> serialize() const;

    /// The nearest point of the mesh within `maxDistance` of `point`.
    bool samplePosition(glm::vec3 point, float maxDistance, NavMeshHit* hit) const;
    /// Plans a path between two points that lie on (or within a short search box of) the mesh.
    bool calculatePath(glm::vec3 from, glm::vec3 to, NavMeshPath* path) const;

    /// Enabled polygons (reachable from the seeds).
    int polygonCount() const;
    /// Distinct for every mesh made in this process: agents notice a new mesh by it.
    uint32_t id() const { return _id; }

    dtNavMesh& detour() const { return *_mesh; }
    dtNavMeshQuery& query() const { return *_query; }
    const dtQueryFilter& filter() const { return *_filter; }

    /// Half size of the box searched around a path's ends and an agent's position.
    static constexpr glm::vec3 searchExtents{2.0f, 4.0f, 2.0f};

  private:
    NavMesh();
    static Result<std::unique_ptr<NavMesh>> fromDetourData(unsigned char* data, int size);
    void disableUnreachable(const std::vector<glm::vec3>& seeds);

    dtNavMesh* _mesh = nullptr;
    dtNavMeshQuery* _query = nullptr;
    std::unique_ptr<dtQueryFilter> _filter;
    uint32_t _id;
};

}  // namespace zt
