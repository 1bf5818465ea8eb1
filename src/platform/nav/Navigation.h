#pragma once
// Queries on the active navigation mesh (the one the loaded scene's NavMeshSurface built). Without one
// they find nothing.
#include <glm/glm.hpp>

#include "platform/nav/NavTypes.h"

namespace zt {

class NavMesh;

class Navigation {
  public:
    Navigation() = delete;

    /// The mesh of the active NavMeshSurface, or nullptr.
    static const NavMesh* activeMesh();
    /// The nearest point of the mesh within `maxDistance` of `point` (any area).
    static bool samplePosition(glm::vec3 point, NavMeshHit* hit, float maxDistance);
    /// Plans a path; false (and an invalid path) when an end is off the mesh.
    static bool calculatePath(glm::vec3 from, glm::vec3 to, NavMeshPath* path);
};

}  // namespace zt
