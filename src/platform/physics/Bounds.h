#pragma once
// An axis-aligned box in world space: what a collider's bounds() reports. Known to game code as
// zt::Bounds; the renderer's box around a mesh in its own space is MeshBounds.
#include <glm/glm.hpp>

namespace zt::physics {

struct Bounds {
    glm::vec3 center{0};
    glm::vec3 extents{0};  ///< half the size along each axis

    static Bounds fromMinMax(glm::vec3 min, glm::vec3 max) {
        return {(min + max) * 0.5f, (max - min) * 0.5f};
    }
    glm::vec3 size() const { return extents * 2.0f; }
    glm::vec3 min() const { return center - extents; }
    glm::vec3 max() const { return center + extents; }
    bool contains(glm::vec3 p) const {
        const glm::vec3 d = glm::abs(p - center);
        return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
    }
    bool intersects(const Bounds& other) const {
        const glm::vec3 d = glm::abs(other.center - center);
        const glm::vec3 e = extents + other.extents;
        return d.x <= e.x && d.y <= e.y && d.z <= e.z;
    }
    /// Grows the box to hold `p`.
    void encapsulate(glm::vec3 p) { *this = fromMinMax(glm::min(min(), p), glm::max(max(), p)); }
};

}  // namespace zt::physics

namespace zt {
using Bounds = physics::Bounds;
}  // namespace zt
