#pragma once
// The result of a ray or sphere cast. It names the collider through a handle, so a hit kept for later
// reports nullptr once that collider is gone.
#include <glm/glm.hpp>

#include "platform/core/Object.h"

namespace zt {

class Collider;
class GameObject;
class RigidBody;

/// Whether a query reports trigger colliders.
enum class QueryTriggers { collide, ignore };

struct RaycastHit {
    glm::vec3 point{0};   ///< where the surface was hit, world space
    glm::vec3 normal{0};  ///< surface normal at `point`, unit length, facing the query
    float distance =
        0;  ///< from the origin to `point` (ray) or to the sphere's centre at contact (sphere cast)

    Collider* collider() const;
    /// The scene object of the collider hit.
    GameObject* gameObject() const;
    /// The rigid body of the collider hit, if it has one.
    RigidBody* rigidBody() const;

    Handle<Collider> colliderHandle;
};

}  // namespace zt
