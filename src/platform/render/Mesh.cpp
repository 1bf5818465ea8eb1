/*
 * Derives data from a mesh's vertices and appends flat-shaded shapes to it. Bounds and the
 * rigid-skin answer are computed on demand and cached until markChanged() is called, so code that
 * edits the vertex list directly must call it too. The builder's shapes all reduce to quadFace()
 * and triangle(), which give a face one normal, the current colour and a single full-weight bone.
 * append() instead copies existing vertices through a transform.
 */
#include "platform/render/Mesh.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <limits>
#include <map>
#include <tuple>

namespace zt {

MeshBounds Mesh::bounds() const {
    if (_boundsValid) return _bounds;
    MeshBounds b;
    if (!vertices.empty()) {
        // Starts from an inverted box, so the first vertex replaces both corners. An empty mesh
        // skips this and keeps the zero-sized box at the origin.
        b.min = glm::vec3(std::numeric_limits<float>::max());
        b.max = -b.min;
        for (const auto& v : vertices) {
            b.min = glm::min(b.min, v.position);
            b.max = glm::max(b.max, v.position);
        }
    }
    _bounds = b;
    _boundsValid = true;
    return b;
}

bool Mesh::rigidSkin() const {
    // The cached version starts at 0 and the mesh's at 1, so the first call computes. A mesh
    // without vertices counts as rigid, because all_of is true for an empty range.
    if (_rigidVersion != _version) {
        _rigid = std::all_of(vertices.begin(), vertices.end(),
                             [](const Vertex& v) { return v.boneWeights.x >= 0.9999f; });
        _rigidVersion = _version;
    }
    return _rigid;
}

void Mesh::computeOutlineNormals() {
    struct Key {
        int x, y, z;
        bool operator<(const Key& o) const { return std::tie(x, y, z) < std::tie(o.x, o.y, o.z); }
    };
    // Snaps positions to a grid of 0.0001, so that tiny rounding differences still meet in one
    // sum: x = 1.00001 and x = 1.00002 both become 10000.
    auto key = [](glm::vec3 p) {
        return Key{static_cast<int>(std::lround(p.x * 1e4f)), static_cast<int>(std::lround(p.y * 1e4f)),
                   static_cast<int>(std::lround(p.z * 1e4f))};
    };
    std::map<Key, glm::vec3> sums;
    for (const auto& v : vertices)
        sums[key(v.position)] += v.normal;
    for (auto& v : vertices) {
        const glm::vec3 s = sums[key(v.position)];
        const float len = glm::length(s);
        // Opposing normals can cancel to almost nothing. The vertex then keeps its own normal,
        // which avoids dividing by zero.
        v.outlineNormal = len > 1e-6f ? s / len : v.normal;
    }
    markChanged();
}

void MeshBuilder::triangle(glm::vec3 a, glm::vec3 b, glm::vec3 c) {
    glm::vec3 n = glm::cross(b - a, c - a);
    const float len = glm::length(n);
    // Points on one line or at one place have no face normal; up stands in, so no NaN reaches the
    // vertices.
    n = len > 1e-12f ? n / len : glm::vec3(0, 1, 0);
    // Taken before the vertices are pushed, so the indices below point at the new ones.
    const auto base = static_cast<uint32_t>(_mesh.vertices.size());
    const glm::vec4 bones(static_cast<float>(_bone), 0, 0, 0);
    for (const glm::vec3& p : {a, b, c})
        _mesh.vertices.push_back({p, n, _color, bones, {1, 0, 0, 0}, n});
    _mesh.indices.insert(_mesh.indices.end(), {base, base + 1, base + 2});
    _mesh.markChanged();
}

void MeshBuilder::quadFace(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d) {
    // Four shared vertices: a software rasterizer shades each index once, so this is a third cheaper
    // than two separate triangles.
    glm::vec3 n = glm::cross(b - a, c - a);
    const float len = glm::length(n);
    n = len > 1e-12f ? n / len : glm::vec3(0, 1, 0);
    const auto base = static_cast<uint32_t>(_mesh.vertices.size());
    const glm::vec4 bones(static_cast<float>(_bone), 0, 0, 0);
    for (const glm::vec3& p : {a, b, c, d})
        _mesh.vertices.push_back({p, n, _color, bones, {1, 0, 0, 0}, n});
    // Splits the face along a-c. The normal comes from a, b and c alone, so d has to lie in their
    // plane for the shading to fit.
    _mesh.indices.insert(_mesh.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    _mesh.markChanged();
}

MeshBuilder& MeshBuilder::box(glm::vec3 center, glm::vec3 size) {
    return box(glm::translate(glm::mat4(1), center), size);
}

MeshBuilder& MeshBuilder::box(const glm::mat4& t, glm::vec3 size) {
    const glm::vec3 h = size * 0.5f;
    auto p = [&](float x, float y, float z) {
        return glm::vec3(t * glm::vec4(x * h.x, y * h.y, z * h.z, 1));
    };
    // Left-handed (x right, y up, z forward): faces listed so that their normals point outward.
    quadFace(p(-1, -1, -1), p(-1, 1, -1), p(1, 1, -1), p(1, -1, -1));  // -z
    quadFace(p(1, -1, 1), p(1, 1, 1), p(-1, 1, 1), p(-1, -1, 1));      // +z
    quadFace(p(-1, -1, 1), p(-1, 1, 1), p(-1, 1, -1), p(-1, -1, -1));  // -x
    quadFace(p(1, -1, -1), p(1, 1, -1), p(1, 1, 1), p(1, -1, 1));      // +x
    quadFace(p(-1, 1, -1), p(-1, 1, 1), p(1, 1, 1), p(1, 1, -1));      // +y
    quadFace(p(-1, -1, 1), p(-1, -1, -1), p(1, -1, -1), p(1, -1, 1));  // -y
    return *this;
}

MeshBuilder& MeshBuilder::wedge(const glm::mat4& t, glm::vec3 size) {
    const glm::vec3 h = size * 0.5f;
    auto p = [&](float x, float y, float z) {
        return glm::vec3(t * glm::vec4(x * h.x, y * h.y, z * h.z, 1));
    };
    // Vertical back face at -z, sloped top from (y=+1, z=-1) down to (y=-1, z=+1).
    quadFace(p(-1, -1, -1), p(-1, 1, -1), p(1, 1, -1), p(1, -1, -1));  // back (-z)
    // This face replaces the box's top and front: it runs from the upper back edge to the lower
    // front edge, which is why the sides below are triangles.
    quadFace(p(-1, 1, -1), p(-1, -1, 1), p(1, -1, 1), p(1, 1, -1));    // slope
    quadFace(p(-1, -1, 1), p(-1, -1, -1), p(1, -1, -1), p(1, -1, 1));  // bottom
    triangle(p(-1, -1, -1), p(-1, -1, 1), p(-1, 1, -1));               // -x side
    triangle(p(1, -1, -1), p(1, 1, -1), p(1, -1, 1));                  // +x side
    return *this;
}

MeshBuilder& MeshBuilder::cylinder(const glm::mat4& t, float radius, float length, int segments) {
    // Fewer than three sides would enclose no volume.
    if (segments < 3) segments = 3;
    const float hz = length * 0.5f;
    auto p = [&](float a, float z) {
        return glm::vec3(t * glm::vec4(std::cos(a) * radius, std::sin(a) * radius, z, 1));
    };
    const glm::vec3 front(t * glm::vec4(0, 0, hz, 1)), back(t * glm::vec4(0, 0, -hz, 1));
    const float step = 6.2831853f / static_cast<float>(segments);
    for (int i = 0; i < segments; ++i) {
        const float a0 = step * static_cast<float>(i), a1 = step * static_cast<float>(i + 1);
        quadFace(p(a0, -hz), p(a1, -hz), p(a1, hz), p(a0, hz));
        triangle(front, p(a0, hz), p(a1, hz));
        // Takes the rim points in the opposite order to the front cap, so that this normal points
        // to -z instead of +z.
        triangle(back, p(a1, -hz), p(a0, -hz));
    }
    return *this;
}

MeshBuilder& MeshBuilder::quad(const glm::mat4& t, glm::vec2 size) {
    const glm::vec2 h = size * 0.5f;
    auto p = [&](float x, float y) { return glm::vec3(t * glm::vec4(x * h.x, y * h.y, 0, 1)); };
    quadFace(p(-1, -1), p(-1, 1), p(1, 1), p(1, -1));
    return *this;
}

MeshBuilder& MeshBuilder::append(const Mesh& other, const glm::mat4& t, bool keepColor) {
    const auto base = static_cast<uint32_t>(_mesh.vertices.size());
    // The inverse transpose keeps normals perpendicular to their surface under uneven scale. It
    // needs an invertible transform, so no axis may be scaled to zero.
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(t)));
    for (Vertex v : other.vertices) {
        v.position = glm::vec3(t * glm::vec4(v.position, 1));
        v.normal = glm::normalize(normalMatrix * v.normal);
        if (!keepColor) v.color = _color;
        _mesh.vertices.push_back(v);
    }
    // The other mesh counts its vertices from 0, so each index moves up by the number already
    // present: with 8 vertices here, index 2 becomes 10.
    for (uint32_t i : other.indices)
        _mesh.indices.push_back(base + i);
    _mesh.markChanged();
    return *this;
}

}  // namespace zt
