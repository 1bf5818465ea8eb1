#pragma once
// An upright capsule collider along the object's local Y axis. `height` is the full height, end caps
// included; it is never less than twice the radius.
#include "platform/physics/Collider.h"

namespace zt {

class CapsuleCollider : public Collider {
  public:
    CapsuleCollider() = default;
    CapsuleCollider(float radius, float height) : _radius(radius), _height(height) {}

    float radius() const { return _radius; }
    void radius(float value);
    float height() const { return _height; }
    void height(float value);

  protected:
    std::unique_ptr<btCollisionShape> makeShape(glm::vec3 scale, physics_detail::Body& body) const override;
    glm::vec3 halfExtents(glm::vec3 scale) const override;

  private:
    float _radius = 0.5f;
    float _height = 2.0f;
};

}  // namespace zt
