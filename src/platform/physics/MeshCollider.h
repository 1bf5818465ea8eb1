#pragma once
// A static triangle-mesh collider for map geometry. It may move with its object like any static
// collider, but it cannot be simulated: with a non-kinematic RigidBody on the object it behaves as
// kinematic (and says so in the log).
#include "platform/physics/Collider.h"
#include "platform/physics/TriangleMesh.h"

namespace zt {

class MeshCollider : public Collider {
  public:
    MeshCollider() = default;
    explicit MeshCollider(TriangleMeshPtr mesh) : _mesh(std::move(mesh)) {}

    const TriangleMeshPtr& mesh() const { return _mesh; }
    void mesh(TriangleMeshPtr value);

    void appendWorldTriangles(std::vector<glm::vec3>& out) const override;
    /// The box around the transformed vertices.
    Bounds bounds() const override;

  protected:
    std::unique_ptr<btCollisionShape> makeShape(glm::vec3 scale, physics_detail::Body& body) const override;
    glm::vec3 halfExtents(glm::vec3 scale) const override;
    bool canBeDynamic() const override { return false; }

  private:
    TriangleMeshPtr _mesh;
};

}  // namespace zt
