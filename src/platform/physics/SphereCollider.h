#pragma once
// A sphere collider; the object's largest scale axis scales the radius.
#include "platform/physics/Collider.h"

namespace zt {

class SphereCollider : public Collider {
  public:
    SphereCollider() = default;
    explicit SphereCollider(float radius) : _radius(radius) {}

    float radius() const { return _radius; }
    void radius(float value);

  protected:
    std::unique_ptr<btCollisionShape> makeShape(glm::vec3 scale, physics_detail::Body& body) const override;
    glm::vec3 halfExtents(glm::vec3 scale) const override;

  private:
    float _radius = 0.5f;
};

}  // namespace zt
