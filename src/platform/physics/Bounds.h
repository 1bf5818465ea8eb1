#pragma once
// An axis-aligned box in world space: what a collider's bounds() reports.
//
// The type lives in zt::physics and is named zt::Bounds through an alias: the renderer declares a
// zt::Bounds of its own (Mesh.h), and two classes of one mangled name in one program would have their
// inline members merged by the linker. A file cannot include both headers until the two are one type.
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
