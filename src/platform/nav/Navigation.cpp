/*
 * Forwards each query to the mesh of the active surface, looked up anew on every call.
 */
#include "platform/nav/Navigation.h"

#include "platform/nav/NavMesh.h"
#include "platform/nav/NavMeshSurface.h"

namespace zt {

// Null when no surface is enabled, and also when the active one has no mesh; older enabled
// surfaces are not tried instead.
const NavMesh* Navigation::activeMesh() {
    const NavMeshSurface* surface = NavMeshSurface::active();
    return surface ? surface->navMesh() : nullptr;
}

bool Navigation::samplePosition(glm::vec3 point, NavMeshHit* hit, float maxDistance) {
    const NavMesh* mesh = activeMesh();
    return mesh && mesh->samplePosition(point, maxDistance, hit);
}

bool Navigation::calculatePath(glm::vec3 from, glm::vec3 to, NavMeshPath* path) {
    const NavMesh* mesh = activeMesh();
    if (!mesh) {
        if (path) *path = {};
        return false;
    }
    return mesh->calculatePath(from, to, path);
}

}  // namespace zt
