#pragma once
// Triangles for a mesh collider, in the object's local space. Shared and never changed once a collider
// uses it.
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <vector>

namespace zt {

struct TriangleMesh {
    std::vector<glm::vec3> vertices;
    /// Three indices per triangle. A triangle's front face is where cross(v1 - v0, v2 - v0) points;
    /// rays hit front faces only, bodies and movers collide with both.
    std::vector<uint32_t> indices;

    std::size_t triangleCount() const { return indices.size() / 3; }
    /// True when every index is in range and there is at least one whole triangle.
    bool valid() const;
};

using TriangleMeshPtr = std::shared_ptr<const TriangleMesh>;

}  // namespace zt
