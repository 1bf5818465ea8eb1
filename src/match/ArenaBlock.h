#pragma once
// What a visible piece of arena geometry looks like: its shape, its size and its colour. The arena
// builder puts one on every block, ramp and crate it creates; the renderer walks these components to
// attach meshes, and the physics colliders of ramps are made from the same triangles, so what is drawn
// is what is hit.
//
// Geometry, in the object's local space (left-handed, Y up, Z forward), centred on the object's origin:
//   box   the box from -size/2 to +size/2.
//   ramp  the wedge inside that same box: its floor is the bottom face, its back wall the face at
//         z = +size.z/2, and its slope climbs from the bottom edge at z = -size.z/2 to the top edge at
//         z = +size.z/2 (walking along +Z goes uphill). The slope angle is atan(size.y / size.z).
// The object's pose (position = centre of the bounding box, yaw) and this size place it in the world.
#include <glm/glm.hpp>
#include <vector>

#include "platform/core/Component.h"

namespace zt {

class ArenaBlock : public Component {
  public:
    enum class Shape { box, ramp };

    /// One face triangle. The outward normal is normalize(cross(b - a, c - a)) and is stored in `normal`.
    struct Triangle {
        glm::vec3 a, b, c;
        glm::vec3 normal;
    };

    ArenaBlock() = default;
    ArenaBlock(Shape shape, glm::vec3 size, glm::vec4 color) : _shape(shape), _size(size), _color(color) {}

    Shape shape() const { return _shape; }
    void shape(Shape value) { _shape = value; }
    /// Extent of the bounding box along the local X, Y and Z axes, metres.
    glm::vec3 size() const { return _size; }
    void size(glm::vec3 value) { _size = value; }
    /// RGBA, 0..1.
    glm::vec4 color() const { return _color; }
    void color(glm::vec4 value) { _color = value; }

    /// The faces of this block in local space (12 triangles for a box, 8 for a ramp).
    std::vector<Triangle> localTriangles() const { return localTriangles(_shape, _size); }
    static std::vector<Triangle> localTriangles(Shape shape, glm::vec3 size);

  private:
    Shape _shape = Shape::box;
    glm::vec3 _size{1};
    glm::vec4 _color{1};
};

}  // namespace zt
