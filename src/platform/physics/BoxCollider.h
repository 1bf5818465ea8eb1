#pragma once
// A box collider: `size` along the object's local axes, scaled with the object.
#include "platform/physics/Collider.h"

namespace zt {

class BoxCollider : public Collider {
  public:
    BoxCollider() = default;
    explicit BoxCollider(glm::vec3 size) : _size(size) {}

    glm::vec3 size() const { return _size; }
    void size(glm::vec3 value);

    void appendWorldTriangles(std::vector<glm::vec3>& out) const override;

  protected:
    std::unique_ptr<btCollisionShape> makeShape(glm::vec3 scale, physics_detail::Body& body) const override;
    glm::vec3 halfExtents(glm::vec3 scale) const override { return glm::abs(_size * scale) * 0.5f; }

  private:
    glm::vec3 _size{1};
};

}  // namespace zt
