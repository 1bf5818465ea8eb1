/*
 * Owns the Bullet simulation and keeps it and the scene objects in agreement. Live colliders sit
 * in a dense list, and each one stores its own index there, so add and remove must keep both sides
 * matched. Transform versions tell syncTransforms which poses to push into Bullet; physicsStep
 * syncs, steps once and then pulls simulated poses back.
 */
#include "platform/physics/PhysicsWorld.h"

#include <cassert>

#include "platform/core/Log.h"
#include "platform/physics/BulletInternal.h"

namespace zt {

using namespace physics_detail;

namespace {
PhysicsWorld* gCurrent = nullptr;
}

struct PhysicsWorld::Impl {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    // Declared last because it holds pointers to the four members above: they are built before it
    // and destroyed after it.
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
};

PhysicsWorld::PhysicsWorld() : _impl(std::make_unique<Impl>()) {
    if (gCurrent) log::warn("a second PhysicsWorld replaces the first as the current one");
    gCurrent = this;
    _impl->world.setGravity(toBt(_gravity));
}

PhysicsWorld::~PhysicsWorld() {
    // Colliders normally leave before the world goes (the Engine destroys the World first); any left
    // over are detached so they do not reach into a dead world.
    while (!_entries.empty())
        _entries.back().collider->removeFromWorld();
    // A newer world may have taken over as current, and it must stay so.
    if (gCurrent == this) gCurrent = nullptr;
}

PhysicsWorld* PhysicsWorld::current() {
    return gCurrent;
}

btDiscreteDynamicsWorld& PhysicsWorld::bullet() {
    return _impl->world;
}

void PhysicsWorld::gravity(glm::vec3 value) {
    _gravity = value;
    _impl->world.setGravity(toBt(value));
    // Bullet passes new gravity only to bodies that are awake. Sleeping ones are set here and
    // woken, or they would stay at rest under the old value; bodies that opted out of world
    // gravity keep their own.
    for (const Entry& e : _entries) {
        Body* body = e.collider->_body.get();
        if (!body || !body->dynamic) continue;
        btRigidBody& object = *body->object;
        if (!(object.getFlags() & BT_DISABLE_WORLD_GRAVITY)) object.setGravity(toBt(value));
        object.activate(true);
    }
}

void PhysicsWorld::add(Collider* collider) {
    assert(collider->_body && collider->_worldIndex < 0);
    _impl->world.addRigidBody(collider->_body->object.get());
    collider->_world = this;
    collider->_worldIndex = static_cast<int>(_entries.size());
    _entries.push_back({collider, collider->gameObject(), collider->gameObject()->transformVersion()});
}

void PhysicsWorld::remove(Collider* collider) {
    const int index = collider->_worldIndex;
    assert(index >= 0 && static_cast<std::size_t>(index) < _entries.size());
    _impl->world.removeRigidBody(collider->_body->object.get());
    // The last entry fills the gap, so removal needs no shifting. Removing index 1 of 4 moves
    // entry 3 to slot 1 and updates its index. If the removed collider is itself the last, it
    // briefly gets its index back, so the reset to -1 has to come afterwards.
    _entries[static_cast<std::size_t>(index)] = _entries.back();
    _entries[static_cast<std::size_t>(index)].collider->_worldIndex = index;
    _entries.pop_back();
    collider->_worldIndex = -1;
    collider->_world = nullptr;
}

void PhysicsWorld::markSynced(const Collider* collider) {
    if (collider->_worldIndex < 0) return;
    Entry& e = _entries[static_cast<std::size_t>(collider->_worldIndex)];
    e.version = e.object->transformVersion();
}

void PhysicsWorld::syncTransforms() {
    std::vector<Collider*> rescaled;
    for (Entry& e : _entries) {
        const uint32_t version = e.object->transformVersion();
        if (version == e.version) continue;
        e.version = version;
        Collider* c = e.collider;
        if (c->shapeScale() != c->_body->appliedScale)
            rescaled.push_back(c);  // rebuilt below: a rebuild reorders this list
        else
            c->pushPose();
    }
    for (Collider* c : rescaled)
        c->rebuild();
}

void PhysicsWorld::physicsStep(float fixedDeltaTime) {
    syncTransforms();
    // One step of exactly the engine's fixed duration: the engine already runs the fixed-step clock.
    _impl->world.stepSimulation(fixedDeltaTime, 0);
    ++_steps;
    for (Entry& e : _entries) {
        Body* body = e.collider->_body.get();
        if (!body->dynamic || !body->object->isActive()) continue;
        e.collider->pullPose();
        // Pulling the pose changes the object's transform; recording the version here keeps the
        // next sync from pushing that same pose back into Bullet.
        e.version = e.object->transformVersion();
    }
}

}  // namespace zt
