// The primitive and mesh colliders: their Bullet shapes, extents and surfaces.
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/BulletInternal.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/SphereCollider.h"

namespace zt {

using namespace physics_detail;

namespace {
// Smallest size handed to Bullet, so that a zero size or scale does not produce a degenerate
// shape.
constexpr float kMinSize = 1e-4f;
float maxAbs(glm::vec3 v) {
    return std::max({std::abs(v.x), std::abs(v.y), std::abs(v.z)});
}
}  // namespace

bool TriangleMesh::valid() const {
    if (indices.size() < 3 || indices.size() % 3 != 0) return false;
    return std::all_of(indices.begin(), indices.end(), [&](uint32_t i) { return i < vertices.size(); });
}

// --- box --------------------------------------------------------------------------------------------

void BoxCollider::size(glm::vec3 value) {
    // The sign is dropped and each axis is floored separately: (-2, 0, 1) is stored as (2, 0.0001,
    // 1).
    _size = glm::max(glm::abs(value), glm::vec3(kMinSize));
    shapeChanged();
}

std::unique_ptr<btCollisionShape> BoxCollider::makeShape(glm::vec3 scale, Body&) const {
    // The floor is applied again because the object's scale can shrink a valid size to nothing.
    return std::make_unique<btBoxShape>(toBt(glm::max(halfExtents(scale), glm::vec3(kMinSize))));
}

void BoxCollider::appendWorldTriangles(std::vector<glm::vec3>& out) const {
    Collider::appendWorldTriangles(out);
}

// --- sphere -----------------------------------------------------------------------------------------

void SphereCollider::radius(float value) {
    _radius = std::max(std::abs(value), kMinSize);
    shapeChanged();
}

glm::vec3 SphereCollider::halfExtents(glm::vec3 scale) const {
    // A Bullet sphere cannot be stretched, so the largest axis decides: radius 0.5 at scale (1,
    // -3, 2) gives 1.5 on each axis.
    return glm::vec3(_radius * maxAbs(scale));
}

std::unique_ptr<btCollisionShape> SphereCollider::makeShape(glm::vec3 scale, Body&) const {
    return std::make_unique<btSphereShape>(std::max(_radius * maxAbs(scale), kMinSize));
}

// --- capsule ----------------------------------------------------------------------------------------

void CapsuleCollider::radius(float value) {
    _radius = std::max(std::abs(value), kMinSize);
    shapeChanged();
}

void CapsuleCollider::height(float value) {
    // Unlike the radius, the height may be zero, since halfExtents() raises it to at least the
    // capsule's diameter.
    _height = std::abs(value);
    shapeChanged();
}

glm::vec3 CapsuleCollider::halfExtents(glm::vec3 scale) const {
    // The height is the total along Y, caps included, and the wider of X and Z scales the radius.
    // Radius 0.5 and height 2 at scale (1, 3, 2) give r = 1 and h = 6, so the half extents are (1,
    // 3, 1).
    const float r = _radius * std::max(std::abs(scale.x), std::abs(scale.z));
    const float h = std::max(_height * std::abs(scale.y), 2 * r);
    return {r, h * 0.5f, r};
}

std::unique_ptr<btCollisionShape> CapsuleCollider::makeShape(glm::vec3 scale, Body&) const {
    // With half extents (1, 3, 1) the distance passed on is 2 * (3 - 1) = 4, and the two caps add
    // 2 for a total of 6. Since half.y is at least half.x, the distance is not negative; at zero
    // the capsule is a sphere.
    const glm::vec3 half = halfExtents(scale);
    // Bullet's capsule height is the distance between the centres of its end spheres.
    return std::make_unique<btCapsuleShape>(std::max(half.x, kMinSize), 2 * (half.y - half.x));
}

// --- mesh -------------------------------------------------------------------------------------------

void MeshCollider::mesh(TriangleMeshPtr value) {
    _mesh = std::move(value);
    shapeChanged();
}

glm::vec3 MeshCollider::halfExtents(glm::vec3 scale) const {
    if (!_mesh || _mesh->vertices.empty()) return glm::vec3(0);
    // Starting from the opposite extremes lets the first vertex set both corners. Scaling happens
    // inside the loop because a negative scale swaps which vertex is lowest and which is highest.
    glm::vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    for (glm::vec3 v : _mesh->vertices) {
        lo = glm::min(lo, v * scale);
        hi = glm::max(hi, v * scale);
    }
    // The mesh's box need not be centred on the object: bounds() takes the centre from here too.
    return glm::max(glm::abs(lo), glm::abs(hi));
}

std::unique_ptr<btCollisionShape> MeshCollider::makeShape(glm::vec3 scale, Body& body) const {
    if (!_mesh || !_mesh->valid()) {
        log::warn("'{}': mesh collider without a valid triangle mesh", gameObject()->name());
        return nullptr;
    }
    // Bullet reads the shared vertex and index arrays in place; the mesh outlives the shape because the
    // collider holds it and only replaces it through mesh(), which rebuilds the shape.
    btIndexedMesh part;
    part.m_numTriangles = static_cast<int>(_mesh->triangleCount());
    part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(_mesh->indices.data());
    // The stride covers a whole triangle, not a single index: three 32-bit indices, 12 bytes.
    part.m_triangleIndexStride = 3 * sizeof(uint32_t);
    part.m_numVertices = static_cast<int>(_mesh->vertices.size());
    part.m_vertexBase = reinterpret_cast<const unsigned char*>(_mesh->vertices.data());
    part.m_vertexStride = sizeof(glm::vec3);
    part.m_indexType = PHY_INTEGER;
    // The vertices are floats even where Bullet itself is built with double precision, so the type
    // is stated explicitly.
    part.m_vertexType = PHY_FLOAT;
    auto arrays = std::make_unique<btTriangleIndexVertexArray>();
    arrays->addIndexedMesh(part, PHY_INTEGER);
    // The constructor builds the bounding tree from the arrays, so the part must be added before
    // this point. The flag selects the compressed (quantized) tree.
    auto shape = std::make_unique<btBvhTriangleMeshShape>(arrays.get(), true);
    // Scaling a finished shape makes Bullet build the tree again, which is skipped for an unscaled
    // object.
    if (scale != glm::vec3(1)) shape->setLocalScaling(toBt(scale));
    // The shape keeps a plain pointer to the arrays, so the body takes ownership of them and must
    // keep them as long as the shape. Moving the unique_ptr does not change their address.
    body.meshInterface = std::move(arrays);
    return shape;
}

void MeshCollider::appendWorldTriangles(std::vector<glm::vec3>& out) const {
    // An unusable mesh adds nothing and leaves the triangles already in `out` as they are.
    if (!_mesh || !_mesh->valid() || !gameObject()) return;
    const glm::mat4& m = gameObject()->localToWorld();
    const glm::vec3 offset = center();  // in local space, before the object's transform
    out.reserve(out.size() + _mesh->indices.size());
    // Each index yields its own point, so shared vertices are repeated: a quad of 4 vertices and 2
    // triangles appends 6 points, and every three in a row form a triangle.
    for (uint32_t i : _mesh->indices)
        out.push_back(glm::vec3(m * glm::vec4(_mesh->vertices[i] + offset, 1)));
}

Bounds MeshCollider::bounds() const {
    // The box is fitted to the transformed triangles, so it stays tight under rotation and for a
    // mesh off its origin. The cost is a temporary list and a pass over all indices on each call.
    std::vector<glm::vec3> points;
    appendWorldTriangles(points);
    if (points.empty()) return {worldCenter(), glm::vec3(0)};
    glm::vec3 lo = points[0], hi = points[0];
    for (glm::vec3 p : points) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return Bounds::fromMinMax(lo, hi);
}

}  // namespace zt
