/*
 * Keeps a scene collider and its Bullet body in step. Enabling or a shape change leads to
 * rebuild(), which drops the old body, makes a new one from makeShape() and the attached rigid
 * body, and registers it with the current PhysicsWorld. From then on pushPose() carries the scene
 * pose to Bullet, and pullPose() carries a simulated pose back. The collider owns its Bullet
 * objects through `_body`, while Bullet keeps a raw pointer to the collider, so removal from the
 * world has to come before either is freed.
 */
#include "platform/physics/Collider.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/BulletInternal.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

namespace zt {

using namespace physics_detail;

Collider::Collider() = default;

Collider::~Collider() {
    removeFromWorld();
}

// The flag reaches Bullet only while a body is being built, hence the rebuild.
void Collider::isTrigger(bool value) {
    if (_isTrigger == value) return;
    _isTrigger = value;
    if (isInWorld()) rebuild();
}

// The offset is part of the pose, not of the shape, so the existing body and its velocity are
// kept.
void Collider::center(glm::vec3 value) {
    _center = value;
    if (isInWorld()) pushPose();
}

void Collider::friction(float value) {
    _friction = value < 0 ? 0 : value;
    applyMaterial();
}

void Collider::bounciness(float value) {
    _bounciness = glm::clamp(value, 0.0f, 1.0f);
    applyMaterial();
}

// Without a body this does nothing; the stored values are handed over by the next rebuild().
void Collider::applyMaterial() {
    if (!_body || !_body->object) return;
    _body->object->setFriction(_friction);
    _body->object->setRestitution(_bounciness);
}

glm::vec3 Collider::shapeScale() const {
    return gameObject() ? gameObject()->lossyScale() : glm::vec3(1);
}

glm::quat Collider::shapeRotation() const {
    return gameObject() ? gameObject()->rotation() : glm::quat(1, 0, 0, 0);
}

// The offset is scaled first, then rotated by the object even where shapeRotation() is overridden.
// With `_center` (0,1,0), scale 2 and a 90 degree turn about Z, the centre lies at (-2,0,0) from
// the object.
glm::vec3 Collider::worldCenter() const {
    const GameObject* o = gameObject();
    if (!o) return _center;
    return o->position() + o->rotation() * (_center * shapeScale());
}

Bounds Collider::bounds() const {
    const glm::mat3 basis = glm::mat3_cast(shapeRotation());
    const glm::vec3 half = halfExtents(shapeScale());
    glm::vec3 extents{0};
    // A box with half extents of 1, turned 45 degrees about Y, gets about 1.414 along X and Z and
    // stays 1 along Y.
    for (int axis = 0; axis < 3; ++axis)
        extents += glm::abs(basis[axis]) * half[axis];  // each local axis's reach along the world axes
    return {worldCenter(), extents};
}

void Collider::appendWorldTriangles(std::vector<glm::vec3>& out) const {
    // The oriented box of the shape: 6 faces, 2 triangles each.
    const glm::quat r = shapeRotation();
    const glm::vec3 c = worldCenter();
    const glm::vec3 h = halfExtents(shapeScale());
    // Bits 0, 1 and 2 of the index choose the positive side on X, Y and Z: corner 5 is (+x, -y,
    // +z).
    auto corner = [&](int i) {
        const glm::vec3 local{(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z};
        return c + r * local;
    };
    // Corners run counter-clockwise seen from outside, so both triangles of a face point outward.
    // Keep that order when editing.
    static constexpr int faces[6][4] = {{2, 6, 7, 3}, {0, 1, 5, 4}, {1, 3, 7, 5},
                                        {0, 4, 6, 2}, {4, 5, 7, 6}, {0, 2, 3, 1}};
    for (const auto& f : faces) {
        out.push_back(corner(f[0]));
        out.push_back(corner(f[1]));
        out.push_back(corner(f[2]));
        out.push_back(corner(f[0]));
        out.push_back(corner(f[2]));
        out.push_back(corner(f[3]));
    }
}

// A disabled rigid body counts as none, which makes the collider static again.
RigidBody* Collider::attachedRigidBody() const {
    RigidBody* rb = getComponent<RigidBody>();
    return rb && rb->isActiveAndEnabled() ? rb : nullptr;
}

// Repeats the static, kinematic or dynamic choice of rebuild(), so the two must change together.
// `rb` must not be null, but it may be inactive: then a plain collider is expected to be static
// and a mover kinematic.
bool PhysicsAccess::matches(const Collider* c, const RigidBody* rb) {
    if (!c->_body) return false;
    const bool active = rb->isActiveAndEnabled();
    const bool kinematic = c->alwaysKinematic() || (active && (rb->isKinematic() || !c->canBeDynamic()));
    const bool dynamic = active && !kinematic;
    if (c->_body->dynamic != dynamic) return false;
    if (!active)
        return (c->_body->object->getCollisionFlags() & btCollisionObject::CF_KINEMATIC_OBJECT) ==
               (c->alwaysKinematic() ? btCollisionObject::CF_KINEMATIC_OBJECT : 0);
    if (!dynamic)
        return (c->_body->object->getCollisionFlags() & btCollisionObject::CF_KINEMATIC_OBJECT) != 0;
    const btRigidBody& b = *c->_body->object;
    const bool gravityOff = (b.getFlags() & BT_DISABLE_WORLD_GRAVITY) != 0;
    // Bullet stores the inverse mass, so a mass of 2 is compared as 0.5.
    return std::abs(b.getInvMass() - 1.0f / rb->mass()) < 1e-6f && gravityOff == !rb->useGravity();
}

void Collider::onEnable() {
    rebuild();
}

void Collider::onDisable() {
    removeFromWorld();
}

void Collider::shapeChanged() {
    if (isInWorld()) rebuild();
}

void Collider::rebuild() {
    if (!isActiveAndEnabled() || isDestroyPending()) return;
    PhysicsWorld* world = PhysicsWorld::current();
    if (!world) {
        static bool warned = false;
        if (!warned) log::warn("a collider went live without a PhysicsWorld: it takes no part in physics");
        warned = true;
        return;
    }
    // Keep the motion of a dynamic body across a rebuild (a mass or shape change while it moves).
    btVector3 linear(0, 0, 0), angular(0, 0, 0);
    // Read before removeFromWorld() frees the old body. Static and kinematic bodies hand over
    // zero.
    if (_body && _body->dynamic) {
        linear = _body->object->getLinearVelocity();
        angular = _body->object->getAngularVelocity();
    }
    removeFromWorld();

    auto body = std::make_unique<Body>();
    body->appliedScale = shapeScale();
    body->shape = makeShape(body->appliedScale, *body);
    // The old body is already gone, so a collider without a shape stays out of the world.
    if (!body->shape) return;

    RigidBody* rb = attachedRigidBody();
    if (rb && !rb->isKinematic() && !canBeDynamic()) {
        log::warn("'{}': a triangle-mesh collider cannot be simulated; its rigid body acts as kinematic",
                  gameObject()->name());
    }
    const bool kinematic = alwaysKinematic() || (rb && (rb->isKinematic() || !canBeDynamic()));
    const bool dynamic = rb && !kinematic;
    // Bullet treats mass 0 as immovable, which suits both static and kinematic bodies.
    const float mass = dynamic ? rb->mass() : 0.0f;
    btVector3 inertia(0, 0, 0);
    if (dynamic) body->shape->calculateLocalInertia(mass, inertia);

    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, body->shape.get(), inertia);
    info.m_startWorldTransform = toBt(worldCenter(), shapeRotation());
    info.m_friction = _friction;
    info.m_restitution = _bounciness;
    if (rb) {
        info.m_linearDamping = rb->drag();
        info.m_angularDamping = rb->angularDrag();
    }
    body->object = std::make_unique<btRigidBody>(info);
    btRigidBody& object = *body->object;
    object.setUserPointer(this);
    int flags = object.getCollisionFlags();
    if (kinematic) {
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        // The simulation must not put a kinematic body to sleep, since game code may move it at
        // any time.
        object.setActivationState(DISABLE_DEACTIVATION);
    }
    if (_isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    object.setCollisionFlags(flags);
    body->dynamic = dynamic;
    // add() receives only the collider, so the body has to be in place first. `object` stays valid
    // because only the owning pointer moves.
    _body = std::move(body);
    world->add(this);  // adds to Bullet (which sets the world's gravity on the body)
    if (dynamic) {
        if (!rb->useGravity()) {
            // The flag stops Bullet from giving the body world gravity again, and matches() reads
            // it; the next call clears what is already set.
            object.setFlags(object.getFlags() | BT_DISABLE_WORLD_GRAVITY);
            object.setGravity(btVector3(0, 0, 0));
        }
        object.setLinearVelocity(linear);
        object.setAngularVelocity(angular);
    }
}

// Can be called repeatedly. The world lets go of the body before it is destroyed.
void Collider::removeFromWorld() {
    if (_world && _worldIndex >= 0) _world->remove(this);
    _world = nullptr;
    _worldIndex = -1;
    _body.reset();
}

void Collider::pushPose() {
    if (!_body || !_world) return;
    btRigidBody& object = *_body->object;
    const btTransform pose = toBt(worldCenter(), shapeRotation());
    if (_body->dynamic) {
        // Game code moved a simulated body: a teleport, keeping its velocity.
        object.setWorldTransform(pose);
        // Moving the interpolation pose too keeps the jump from being taken for motion.
        object.setInterpolationWorldTransform(pose);
        // A sleeping body would otherwise hang at its new place.
        object.activate(true);
    } else if (alwaysKinematic()) {
        // A mover is an obstacle that moves, not a pusher: with no velocity of its own it never shoves
        // bodies it touches (it stops a skin away from them). Pushing is game code's choice, through
        // its collision notifications.
        object.setWorldTransform(pose);
        object.setInterpolationWorldTransform(pose);
    } else {
        // Static and kinematic objects: the interpolation pose keeps the previous one, so Bullet derives a
        // kinematic body's velocity from the move and pushes dynamic bodies it runs into.
        object.setWorldTransform(pose);
    }
    // Refreshes the broadphase box at once, so queries made before the next step find the object
    // where it now is.
    _world->bullet().updateSingleAabb(&object);
}

void Collider::pullPose() {
    if (!_body || !_body->dynamic) return;
    const btTransform& pose = _body->object->getWorldTransform();
    const glm::quat rotation = toGlm(pose.getRotation());
    // Inverts worldCenter() using the new rotation, as the object still holds the old one. A body
    // at (0,5,0) with `_center` (0,1,0), scale 2 and no rotation puts the object at (0,3,0).
    const glm::vec3 position = toGlm(pose.getOrigin()) - rotation * (_center * shapeScale());
    gameObject()->setPositionAndRotation(position, rotation);
}

}  // namespace zt
