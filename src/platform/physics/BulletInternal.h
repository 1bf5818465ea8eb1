#pragma once
// Internal to the physics and navigation modules: conversions between glm and Bullet, the Bullet side
// of a collider, and the filter every query applies. Game code never includes this header.
#include <btBulletDynamicsCommon.h>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>

#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RaycastHit.h"
#include "platform/physics/RigidBody.h"

namespace zt::physics_detail {

inline btVector3 toBt(glm::vec3 v) {
    return {v.x, v.y, v.z};
}
inline glm::vec3 toGlm(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion toBt(glm::quat q) {
    return {q.x, q.y, q.z, q.w};
}
inline glm::quat toGlm(const btQuaternion& q) {
    return {q.w(), q.x(), q.y(), q.z()};
}
inline btTransform toBt(glm::vec3 position, glm::quat rotation) {
    return btTransform(toBt(rotation), toBt(position));
}

/// The Bullet objects behind one collider. The collision object is always a btRigidBody: static (mass
/// 0) for a plain collider, kinematic or dynamic when a RigidBody is attached, kinematic for a mover.
struct Body {
    std::unique_ptr<btStridingMeshInterface> meshInterface;  // mesh colliders only
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btRigidBody> object;
    glm::vec3 appliedScale{1};
    bool dynamic = false;  // moved by the simulation, which writes its pose back to the scene object
};

/// The collider behind a Bullet collision object (every object in our world carries one).
inline Collider* colliderOf(const btCollisionObject* object) {
    return static_cast<Collider*>(object->getUserPointer());
}

/// The filter shared by every query: the object's layer must be in the mask, and triggers are skipped
/// when the query ignores them. The layer is read from the scene object each time, so a layer change
/// is seen by the next query without any sync.
inline bool acceptsObject(const btCollisionObject* object, LayerMask mask, bool ignoreTriggers) {
    const Collider* c = colliderOf(object);
    if (!c) return false;
    if (!(layers::bit(c->gameObject()->layer()) & mask)) return false;
    if (ignoreTriggers && (object->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE))
        return false;
    return true;
}

/// Fills a RaycastHit from a Bullet result.
inline void fillHit(RaycastHit* hit, const btCollisionObject* object, glm::vec3 point, glm::vec3 normal,
                    float distance) {
    if (!hit) return;
    hit->point = point;
    const float len = glm::length(normal);
    hit->normal = len > 0 ? normal / len : glm::vec3(0);
    hit->distance = distance;
    hit->colliderHandle = colliderOf(object);
}

}  // namespace zt::physics_detail

namespace zt {

/// The platform's own access to a collider's Bullet body (a friend of Collider).
struct PhysicsAccess {
    static btRigidBody* body(const Collider* c) { return c && c->_body ? c->_body->object.get() : nullptr; }
    static btRigidBody* dynamicBody(const Collider* c) {
        return c && c->_body && c->_body->dynamic ? c->_body->object.get() : nullptr;
    }
    static void rebuild(Collider* c) {
        if (c && c->isActiveAndEnabled()) c->rebuild();
    }
    /// True when the collider's body already is what `rb` asks for (dynamic with its mass and gravity).
    static bool matches(const Collider* c, const RigidBody* rb);
    static void pushPose(Collider* c) { c->pushPose(); }
    static PhysicsWorld* world(const Collider* c) { return c->_world; }
};

}  // namespace zt
