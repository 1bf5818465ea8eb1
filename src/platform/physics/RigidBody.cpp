/*
 * Holds the settings of a rigid body and passes motion and forces to the Bullet body reached
 * through the collider on the same object. Setters store their value in the component first, so it
 * is kept even while there is no Bullet body to update. Mass and damping are then pushed to the
 * live body, while the kinematic and gravity flags, like enabling and disabling, go through
 * reconfigure() and have the body rebuilt. Velocities, forces and sleep state need a dynamic body:
 * without one, reads give zero or false and writes are dropped.
 */
#include "platform/physics/RigidBody.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/physics/BulletInternal.h"
#include "platform/physics/Collider.h"

namespace zt {

using namespace physics_detail;

namespace {
constexpr float kMinMass = 0.001f;
}

Collider* RigidBody::collider() const {
    return getComponent<Collider>();
}

void RigidBody::onEnable() {
    reconfigure();
}
void RigidBody::onDisable() {
    reconfigure();
}

void RigidBody::reconfigure() {
    Collider* c = collider();
    // A collider that goes live after this component builds its body itself; one built while this
    // component was already enabled (the usual order inside a template) needs no second build.
    if (!c || !c->isInWorld() || PhysicsAccess::matches(c, this)) return;
    PhysicsAccess::rebuild(c);
}

void RigidBody::mass(float value) {
    // The floor keeps the mass above zero, because Bullet treats a mass of zero as a static body.
    _mass = std::max(value, kMinMass);
    if (btRigidBody* b = PhysicsAccess::dynamicBody(collider())) {
        btVector3 inertia(0, 0, 0);
        // Inertia depends on both shape and mass, so it is computed again here; keeping the old
        // one would make the body turn as if its mass had not changed.
        b->getCollisionShape()->calculateLocalInertia(_mass, inertia);
        b->setMassProps(_mass, inertia);
        // setMassProps changes only the local inertia; the world-space tensor used for torques has
        // to be refreshed separately.
        b->updateInertiaTensor();
        b->activate(true);
    }
}

void RigidBody::isKinematic(bool value) {
    // An unchanged value returns early, which spares a needless pass through reconfigure().
    if (_isKinematic == value) return;
    _isKinematic = value;
    reconfigure();
}

void RigidBody::useGravity(bool value) {
    if (_useGravity == value) return;
    _useGravity = value;
    reconfigure();
}

void RigidBody::drag(float value) {
    _drag = glm::clamp(value, 0.0f, 1.0f);
    // Bullet sets both dampings in one call, so the stored angular value is passed along to keep
    // it unchanged.
    if (btRigidBody* b = PhysicsAccess::body(collider())) b->setDamping(_drag, _angularDrag);
}

void RigidBody::angularDrag(float value) {
    _angularDrag = glm::clamp(value, 0.0f, 1.0f);
    if (btRigidBody* b = PhysicsAccess::body(collider())) b->setDamping(_drag, _angularDrag);
}

glm::vec3 RigidBody::velocity() const {
    const btRigidBody* b = PhysicsAccess::dynamicBody(collider());
    return b ? toGlm(b->getLinearVelocity()) : glm::vec3(0);
}

void RigidBody::velocity(glm::vec3 value) {
    if (btRigidBody* b = PhysicsAccess::dynamicBody(collider())) {
        b->setLinearVelocity(toBt(value));
        b->activate(true);
    }
}

glm::vec3 RigidBody::angularVelocity() const {
    const btRigidBody* b = PhysicsAccess::dynamicBody(collider());
    return b ? toGlm(b->getAngularVelocity()) : glm::vec3(0);
}

void RigidBody::angularVelocity(glm::vec3 value) {
    if (btRigidBody* b = PhysicsAccess::dynamicBody(collider())) {
        b->setAngularVelocity(toBt(value));
        b->activate(true);
    }
}

void RigidBody::addForce(glm::vec3 force, ForceMode mode) {
    btRigidBody* b = PhysicsAccess::dynamicBody(collider());
    if (!b) return;
    const btVector3 f = toBt(force);
    switch (mode) {
        case ForceMode::force:
            b->applyCentralForce(f);
            break;
        case ForceMode::acceleration:
            // Bullet divides a force by the mass, so multiplying first cancels it: at mass 4, an
            // acceleration of 3 becomes a force of 12 and still gives 3.
            b->applyCentralForce(f * _mass);
            break;
        case ForceMode::impulse:
            b->applyCentralImpulse(f);
            break;
        case ForceMode::velocityChange:
            b->applyCentralImpulse(f * _mass);
            break;
    }
    // Bullet does not wake a sleeping body when a force is applied, so without this call the push
    // would have no effect on a body at rest.
    b->activate(true);
}

void RigidBody::addForceAtPosition(glm::vec3 force, glm::vec3 position, ForceMode mode) {
    btRigidBody* b = PhysicsAccess::dynamicBody(collider());
    if (!b) return;
    const btVector3 f = toBt(force);
    // Bullet expects the point of application relative to the centre of mass, in world axes, not
    // as a world position.
    const btVector3 arm = toBt(position) - b->getCenterOfMassPosition();
    switch (mode) {
        case ForceMode::force:
            b->applyForce(f, arm);
            break;
        case ForceMode::acceleration:
            b->applyForce(f * _mass, arm);
            break;
        case ForceMode::impulse:
            b->applyImpulse(f, arm);
            break;
        case ForceMode::velocityChange:
            b->applyImpulse(f * _mass, arm);
            break;
    }
    b->activate(true);
}

void RigidBody::addTorque(glm::vec3 torque, ForceMode mode) {
    btRigidBody* b = PhysicsAccess::dynamicBody(collider());
    if (!b) return;
    const btVector3 t = toBt(torque);
    switch (mode) {
        case ForceMode::force:
            b->applyTorque(t);
            break;
        case ForceMode::impulse:
            b->applyTorqueImpulse(t);
            break;
        case ForceMode::acceleration:
        case ForceMode::velocityChange: {
            // Scale by the inertia so the change does not depend on the mass distribution.
            const btVector3 scaled = b->getInvInertiaTensorWorld().inverse() * t;
            if (mode == ForceMode::acceleration)
                b->applyTorque(scaled);
            else
                b->applyTorqueImpulse(scaled);
            break;
        }
    }
    b->activate(true);
}

bool RigidBody::isSleeping() const {
    const btRigidBody* b = PhysicsAccess::dynamicBody(collider());
    return b && !b->isActive();
}

void RigidBody::wakeUp() {
    if (btRigidBody* b = PhysicsAccess::dynamicBody(collider())) b->activate(true);
}

}  // namespace zt
