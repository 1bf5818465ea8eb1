#include "platform/physics/CharacterMover.h"

#include <algorithm>
#include <cmath>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/physics/BulletInternal.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

namespace zt {

using namespace physics_detail;

GameObject* ControllerColliderHit::gameObject() const {
    const Collider* c = collider();
    return c ? c->gameObject() : nullptr;
}

RigidBody* ControllerColliderHit::rigidBody() const {
    const Collider* c = collider();
    return c ? c->attachedRigidBody() : nullptr;
}

namespace {

constexpr int kMaxSlides = 4;
constexpr int kMaxRecoverRounds = 4;
constexpr float kTiny = 1e-6f;
/// Penetration shallower than this is left alone (Bullet reports tiny overlaps at rest).
constexpr float kPenetrationSlop = 1e-3f;

struct SweepResult {
    const btCollisionObject* object = nullptr;
    float distance = 0;
    glm::vec3 point{0};
    glm::vec3 normal{0};
    explicit operator bool() const { return object != nullptr; }
};

/// Closest blocking hit of the mover's capsule: skips the mover itself, triggers, and surfaces the
/// capsule moves away from or along (a sweep starting in contact reports those at distance 0).
struct MoverSweep final : btCollisionWorld::ConvexResultCallback {
    const btCollisionObject* self;
    btVector3 direction;
    SweepResult best;

    MoverSweep(const btCollisionObject* s, const btVector3& dir) : self(s), direction(dir) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return object != self && acceptsObject(object, layers::everything, true);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        const btVector3 n = normalInWorldSpace
                                ? r.m_hitNormalLocal
                                : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        if (n.dot(direction) > -1e-4f) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        best.object = r.m_hitCollisionObject;
        best.distance = r.m_hitFraction;  // scaled to metres by the caller
        best.point = toGlm(r.m_hitPointLocal);
        best.normal = glm::normalize(toGlm(n));
        return r.m_hitFraction;
    }
};

/// Sums, per touching object, the push that takes the capsule out of its deepest contact.
struct PenetrationProbe final : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* self;
    struct Push {
        const btCollisionObject* object;
        glm::vec3 normal;
        float depth;
    };
    std::vector<Push> pushes;

    explicit PenetrationProbe(const btCollisionObject* s) : self(s) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return object != self && acceptsObject(object, layers::everything, true);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper* b, int, int) override {
        const float depth = -cp.getDistance();
        if (depth <= kPenetrationSlop) return 0;
        // The normal on B points toward A: along it when the mover is A, against it otherwise.
        const bool selfIsA = a->getCollisionObject() == self;
        const btCollisionObject* other = selfIsA ? b->getCollisionObject() : a->getCollisionObject();
        const glm::vec3 n = toGlm(cp.m_normalWorldOnB) * (selfIsA ? 1.0f : -1.0f);
        for (Push& p : pushes) {
            if (p.object != other) continue;
            if (depth > p.depth) p = {other, n, depth};
            return 0;
        }
        pushes.push_back({other, n, depth});
        return 0;
    }
};

/// A ray for probing the ground next to a contact: skips the mover itself and triggers.
struct GroundRay final : btCollisionWorld::RayResultCallback {
    const btCollisionObject* self;
    btVector3 normal{0, 0, 0};
    explicit GroundRay(const btCollisionObject* s) : self(s) {
        m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return object != self && acceptsObject(object, layers::everything, true);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        normal = normalInWorldSpace
                     ? r.m_hitNormalLocal
                     : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return r.m_hitFraction;
    }
};

}  // namespace

struct CharacterMover::Pass {
    CharacterMover& mover;
    btDiscreteDynamicsWorld& world;
    btRigidBody& body;
    const btConvexShape& shape;
    glm::vec3 pos;
    float walkableCos;
    CollisionFlags flags = CollisionFlags::none;
    std::vector<ControllerColliderHit> hits;
    std::vector<glm::vec3> impactVelocities;  // per hit: the velocity of the part of the move that touched
    float dt = 0;

    SweepResult sweep(glm::vec3 delta) {
        const float length = glm::length(delta);
        if (length < kTiny) return {};
        const glm::vec3 dir = delta / length;
        btTransform from(btQuaternion::getIdentity(), toBt(pos));
        btTransform to(btQuaternion::getIdentity(), toBt(pos + delta));
        MoverSweep callback(&body, toBt(dir));
        world.convexSweepTest(&shape, from, to, callback);
        SweepResult r = callback.best;
        r.distance *= length;
        return r;
    }

    /// Notes a contact made while moving along `dir`, by a part of the move of `partLength` metres.
    void record(const SweepResult& r, glm::vec3 dir, float travelled, float partLength) {
        Collider* c = colliderOf(r.object);
        for (const auto& h : hits)
            if (h.colliderHandle == Handle<Collider>(c)) return;  // one notification per collider per move
        ControllerColliderHit hit;
        hit.controller = &mover;
        hit.colliderHandle = c;
        hit.point = r.point;
        hit.normal = r.normal;
        hit.moveDirection = dir;
        hit.moveLength = travelled;
        hits.push_back(hit);
        impactVelocities.push_back(dt > 0 ? dir * (partLength / dt) : glm::vec3(0));
    }

    /// True when the contact is the edge of walkable ground (a step's top) no higher than `maxHeight`:
    /// just past the contact, away from the capsule, a short ray down finds a walkable surface.
    bool isStepEdge(const SweepResult& r, float maxHeight) {
        if (r.point.y > maxHeight) return false;
        glm::vec3 away{-r.normal.x, 0, -r.normal.z};
        const float length = glm::length(away);
        if (length < kTiny) return false;
        away /= length;
        const glm::vec3 top = r.point + away * 0.03f + glm::vec3(0, 0.1f, 0);
        const glm::vec3 bottom = top - glm::vec3(0, 0.25f, 0);
        GroundRay ray(&body);
        world.rayTest(toBt(top), toBt(bottom), ray);
        return ray.hasHit() && ray.normal.y() >= walkableCos;
    }

    /// Pushes the capsule out of whatever it overlaps (things moved into it, or a spawn inside the floor).
    void recover() {
        for (int round = 0; round < kMaxRecoverRounds; ++round) {
            body.setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(pos)));
            world.updateSingleAabb(&body);
            PenetrationProbe probe(&body);
            world.contactTest(&body, probe);
            if (probe.pushes.empty()) return;
            glm::vec3 push{0};
            for (const auto& p : probe.pushes)
                push += p.normal * p.depth;
            pos += push;
        }
    }
};

void CharacterMover::radius(float value) {
    _radius = std::max(std::abs(value), 1e-3f);
    shapeChanged();
}

void CharacterMover::height(float value) {
    _height = std::abs(value);
    shapeChanged();
}

void CharacterMover::slopeLimit(float value) {
    _slopeLimit = glm::clamp(value, 0.0f, 90.0f);
}

void CharacterMover::skinWidth(float value) {
    _skinWidth = std::max(value, 1e-4f);
}

glm::vec3 CharacterMover::halfExtents(glm::vec3) const {
    return {_radius, std::max(_height, 2 * _radius) * 0.5f, _radius};
}

std::unique_ptr<btCollisionShape> CharacterMover::makeShape(glm::vec3 scale, Body&) const {
    const glm::vec3 half = halfExtents(scale);
    return std::make_unique<btCapsuleShape>(half.x, 2 * (half.y - half.x));
}

void CharacterMover::onDisable() {
    Collider::onDisable();
    _velocity = glm::vec3(0);
}

CollisionFlags CharacterMover::move(glm::vec3 displacement) {
    if (!isActiveAndEnabled() || !isInWorld()) return CollisionFlags::none;
    if (_moving) {
        log::warn("'{}': move() called from inside its own collision notification is ignored",
                  gameObject()->name());
        return CollisionFlags::none;
    }
    PhysicsWorld& physics = *PhysicsAccess::world(this);
    physics.syncTransforms();
    btRigidBody& body = *PhysicsAccess::body(this);

    const float dt = Time::current().deltaTime();
    const glm::vec3 objectToCenter = worldCenter() - gameObject()->position();
    const glm::vec3 start = worldCenter();
    const float halfHeight = halfExtents(glm::vec3(1)).y;
    const bool wasGrounded = isGrounded();
    const float skin = _skinWidth;

    Pass pass{*this, physics.bullet(),
              body,  *static_cast<const btConvexShape*>(body.getCollisionShape()),
              start, std::cos(glm::radians(_slopeLimit))};
    pass.dt = dt;
    pass.recover();
    const float feet0 = pass.pos.y - halfHeight;  // the feet before this move lifts them for a step

    glm::vec3 side{displacement.x, 0, displacement.z};
    if (glm::length(displacement) < _minMoveDistance) side = glm::vec3(0), displacement = glm::vec3(0);
    const float sideLength = glm::length(side);
    const float up = std::max(displacement.y, 0.0f);

    // 1. Up: the upward part of the move, plus the step allowance when walking on the ground.
    const float stepUp = (sideLength > kTiny && wasGrounded) ? _stepOffset : 0.0f;
    float stepGained = 0;
    if (up + stepUp > kTiny) {
        const SweepResult r = pass.sweep({0, up + stepUp, 0});
        const float travel = r ? std::max(0.0f, r.distance - skin) : up + stepUp;
        if (r && travel < up) {
            pass.flags |= CollisionFlags::above;
            pass.record(r, {0, 1, 0}, travel, up);
        }
        pass.pos.y += travel;
        stepGained = std::max(0.0f, travel - up);
    }

    // 2. Sideways, sliding along what blocks. What is touched higher above the feet than a step counts
    //    as a wall even where its surface is walkable (the rounded bottom would otherwise climb edges).
    glm::vec3 remaining = side;
    for (int i = 0; i < kMaxSlides; ++i) {
        const float length = glm::length(remaining);
        if (length < kTiny) break;
        const glm::vec3 dir = remaining / length;
        const SweepResult r = pass.sweep(remaining);
        if (!r) {
            pass.pos += remaining;
            break;
        }
        const float travel = std::max(0.0f, r.distance - skin);
        pass.pos += dir * travel;
        pass.record(r, dir, travel, sideLength);
        glm::vec3 n = r.normal;
        const float feet = pass.pos.y - halfHeight - stepGained;
        const bool climbable = n.y >= pass.walkableCos && r.point.y - feet <= _stepOffset + skin;
        if (!climbable) {
            pass.flags |= CollisionFlags::sides;
            n.y = 0;
            const float nl = glm::length(n);
            if (nl < kTiny) break;
            n /= nl;
        }
        const glm::vec3 leftover = remaining - dir * travel;
        remaining = leftover - n * glm::dot(leftover, n);
        if (glm::dot(remaining, side) <= 0) break;  // never slide back against the move
    }

    // 3. Down: the downward part of the move plus the step taken. A move that does not go up also probes
    //    a skin's depth below, so a mover resting on the ground stays grounded. Ground is a walkable
    //    surface, or the edge of one no higher above the feet than a step (how a step is mounted). On
    //    anything else the capsule slips sideways off the contact, just far enough to clear it, and goes
    //    on down.
    float fallLeft = stepGained + std::max(-displacement.y, 0.0f);
    const bool probe = displacement.y <= 0;
    for (int i = 0; i < kMaxSlides; ++i) {
        const float reach = (i == 0 && probe) ? std::max(fallLeft, 2 * skin) : fallLeft;
        if (reach < kTiny) break;
        const SweepResult r = pass.sweep({0, -reach, 0});
        if (!r) {
            pass.pos.y -= fallLeft;
            break;
        }
        const float travel = std::min(fallLeft, std::max(0.0f, r.distance - skin));
        pass.pos.y -= travel;
        fallLeft -= travel;
        pass.record(r, {0, -1, 0}, travel, std::max(-displacement.y, 0.0f));
        if (r.normal.y >= pass.walkableCos || pass.isStepEdge(r, feet0 + _stepOffset + skin)) {
            pass.flags |= CollisionFlags::below;
            break;
        }
        pass.flags |= CollisionFlags::sides;
        glm::vec3 out{r.normal.x, 0, r.normal.z};
        const float outLength = glm::length(out);
        if (outLength < kTiny) break;
        out /= outLength;
        const float slip = _radius * (1 - outLength) + skin;
        const SweepResult wall = pass.sweep(out * slip);
        pass.pos += out * (wall ? std::max(0.0f, wall.distance - skin) : slip);
    }

    // Commit the pose, then tell the listeners.
    gameObject()->position(pass.pos - objectToCenter);
    PhysicsAccess::pushPose(this);
    physics.syncTransforms();  // this mover is synced; anything else that moved is picked up too
    _collisionFlags = pass.flags;
    _moving = true;
    for (std::size_t i = 0; i < pass.hits.size(); ++i) {
        _velocity = pass.impactVelocities[i];
        colliderHit.emit(pass.hits[i]);
    }
    _moving = false;
    _velocity = dt > 0 ? (pass.pos - start) / dt : glm::vec3(0);
    return pass.flags;
}

}  // namespace zt
