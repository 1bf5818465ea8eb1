/*
 * Answers rays, sphere sweeps and capsule overlaps from the current Bullet world. Every query gets
 * that world through queryWorld, which syncs moved colliders first, and hands Bullet a callback
 * object that filters by layer mask and trigger setting and gathers what was hit. Rays split the
 * work: boxes, spheres and capsules are solved exactly while the broadphase offers candidates,
 * other shapes go on to Bullet's narrow phase, and the nearer result wins. Overlaps use a
 * temporary probe object that is never added to the world.
 */
#include "platform/physics/Physics.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/physics/BulletInternal.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RayShapes.h"

namespace zt {

using namespace physics_detail;

Collider* RaycastHit::collider() const {
    return colliderHandle.get();
}

GameObject* RaycastHit::gameObject() const {
    // The handle may yield null, so the result is checked before it is followed.
    const Collider* c = collider();
    return c ? c->gameObject() : nullptr;
}

RigidBody* RaycastHit::rigidBody() const {
    const Collider* c = collider();
    return c ? c->attachedRigidBody() : nullptr;
}

namespace {

/// A sweep that starts in contact reports a hit at (about) fraction 0: such a collider was overlapped
/// where the query starts and is skipped.
constexpr btScalar kStartOverlapFraction = 1e-6f;

// Returns the world with its poses synced, or null, which callers turn into an empty result.
PhysicsWorld* queryWorld() {
    PhysicsWorld* world = PhysicsWorld::current();
    if (world) {
        world->syncTransforms();
    } else {
        // Static, so code that queries every frame without a world logs this once and not on each
        // call.
        static bool warned = false;
        if (!warned) log::warn("physics query without a PhysicsWorld: nothing is hit");
        warned = true;
    }
    return world;
}

/// Clamps a query length: unlimited queries reach Physics::maxQueryDistance.
float queryLength(float maxDistance) {
    if (!(maxDistance > 0)) return 0;  // also NaN
    // The length must be finite: end points and hit distances are products with it. Infinity
    // becomes 10000, so a hit at fraction 0.002 lies 20 units away.
    return std::min(maxDistance, Physics::maxQueryDistance);
}

/// The closest hit of a ray. Boxes, spheres and capsules are tested exactly here, as the broadphase
/// hands them over, and skipped by Bullet's own (iterative) convex test; triangle meshes go to Bullet,
/// front faces only.
struct ClosestRay final : btCollisionWorld::RayResultCallback {
    btVector3 from, direction;  // direction: unit length
    btScalar length;
    LayerMask mask;
    bool ignoreTriggers;
    // The result members are mutable because needsCollision is const in Bullet's interface, yet it
    // records the exact hits.
    mutable btVector3 normal{0, 0, 0};
    mutable const btCollisionObject* analyticObject = nullptr;
    mutable btScalar analyticFraction = 1;

    ClosestRay(const btVector3& f, const btVector3& dir, btScalar len, LayerMask m, bool ignore)
        : from(f), direction(dir), length(len), mask(m), ignoreTriggers(ignore) {
        m_flags = btTriangleRaycastCallback::kF_FilterBackfaces |
                  btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }
    // Filter and exact test in one. A box, sphere or capsule returns false even when it is hit,
    // because its hit is already stored here and Bullet must not test it again.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (!acceptsObject(object, mask, ignoreTriggers)) return false;
        const btCollisionShape* shape = object->getCollisionShape();
        const int type = shape->getShapeType();
        if (type != BOX_SHAPE_PROXYTYPE && type != SPHERE_SHAPE_PROXYTYPE && type != CAPSULE_SHAPE_PROXYTYPE)
            return true;
        const btTransform& pose = object->getWorldTransform();
        // The ray moves into the shape's frame instead of the shape into the world's. The
        // transpose of a rotation is its inverse, and it keeps the direction at unit length, so t
        // is still a world distance.
        const btVector3 o = pose.invXform(from);
        const btVector3 d = pose.getBasis().transpose() * direction;
        // Only a hit at least as near as the best from either source can count. With length 50 and
        // a best fraction of 0.2, the exact tests look no further than 10.
        const btScalar maxT = std::min(m_closestHitFraction, analyticFraction) * length;
        btScalar t = 0;
        btVector3 n;
        bool hit = false;
        if (type == BOX_SHAPE_PROXYTYPE)
            hit = rayBox(o, d, static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin(), maxT, t, n);
        else if (type == SPHERE_SHAPE_PROXYTYPE)
            hit = raySphere(o, d, static_cast<const btSphereShape*>(shape)->getRadius(), maxT, t, n);
        else
            hit = rayCapsule(o, d, static_cast<const btCapsuleShape*>(shape)->getRadius(),
                             static_cast<const btCapsuleShape*>(shape)->getHalfHeight(), maxT, t, n);
        if (hit) {
            analyticFraction = t / length;
            analyticObject = object;
            normal = pose.getBasis() * n;
        }
        return false;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // A mesh hit that is no nearer than the exact one is dropped, and the unchanged fraction
        // is returned so that Bullet's own search limit stays as it was.
        if (r.m_hitFraction >= analyticFraction) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        // The mesh hit is nearer, so the exact hit is withdrawn; a later exact test can still set
        // a new one if it comes closer.
        analyticObject = nullptr;
        normal = normalInWorldSpace ? r.m_hitNormalLocal
                                    : m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return r.m_hitFraction;
    }
    /// The final answer: whichever of the exact tests and Bullet's mesh tests came closest.
    bool result(const btCollisionObject*& object, btScalar& fraction) const {
        // On a tie the exact hit wins, which matches the strict comparison in addSingleResult.
        if (analyticObject && analyticFraction <= m_closestHitFraction) {
            object = analyticObject;
            fraction = analyticFraction;
            return true;
        }
        if (!m_collisionObject) return false;
        object = m_collisionObject;
        fraction = m_closestHitFraction;
        return true;
    }
};

struct ClosestSweep final : btCollisionWorld::ConvexResultCallback {
    LayerMask mask;
    bool ignoreTriggers;
    const btCollisionObject* object = nullptr;
    btVector3 normal{0, 0, 0};
    btVector3 point{0, 0, 0};

    ClosestSweep(LayerMask m, bool ignore) : mask(m), ignoreTriggers(ignore) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return acceptsObject(static_cast<const btCollisionObject*>(proxy->m_clientObject), mask,
                             ignoreTriggers);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        // Returning the old fraction leaves the sweep open, so colliders behind the skipped one
        // are still found. The limit is relative to the sweep: over 10 units it is 0.00001 units.
        if (r.m_hitFraction <= kStartOverlapFraction) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        object = r.m_hitCollisionObject;
        normal = normalInWorldSpace ? r.m_hitNormalLocal
                                    : object->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // Despite its name, Bullet gives this point in world space for sweeps, so unlike the
        // normal it needs no conversion.
        point = r.m_hitPointLocal;
        return r.m_hitFraction;
    }
};

/// Collects the colliders a probe object touches or overlaps.
struct OverlapCollector final : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* probe;
    LayerMask mask;
    bool ignoreTriggers;
    bool stopAtFirst;
    std::vector<Collider*> found;

    OverlapCollector(const btCollisionObject* p, LayerMask m, bool ignore, bool first)
        : probe(p), mask(m), ignoreTriggers(ignore), stopAtFirst(first) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        // Once something is found, every further candidate is refused, which is how checkCapsule
        // ends early.
        if (stopAtFirst && !found.empty()) return false;
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return object != probe && acceptsObject(object, mask, ignoreTriggers);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper* b, int, int) override {
        // Bullet can also report pairs that are close but still apart, with a positive distance.
        // Zero is touching and counts, and negative values are penetration.
        if (cp.getDistance() > 0) return 0;
        // The probe may arrive as either side of the pair, so the other object is picked by
        // comparison.
        const btCollisionObject* other =
            a->getCollisionObject() == probe ? b->getCollisionObject() : a->getCollisionObject();
        Collider* c = colliderOf(other);
        // One collider can produce several contact points, for example one per mesh triangle, so
        // it is added only if not yet listed.
        if (c && std::find(found.begin(), found.end(), c) == found.end()) found.push_back(c);
        return 0;
    }
};

/// Rotation turning +Y (Bullet's capsule axis) onto `axis` (unit length).
btQuaternion rotationFromUp(glm::vec3 axis) {
    const glm::vec3 up{0, 1, 0};
    const float d = glm::dot(up, axis);
    // Near the two poles the cross product below shrinks to almost nothing and could not be
    // normalized. Straight up needs no turn; straight down is a half turn about X.
    if (d > 0.99999f) return btQuaternion::getIdentity();
    if (d < -0.99999f) return btQuaternion(btVector3(1, 0, 0), SIMD_PI);
    const glm::vec3 c = glm::cross(up, axis);
    // For axis (1, 0, 0) the dot product is 0 and the cross product (0, 0, -1): a quarter turn
    // about -Z, which takes +Y to +X.
    return btQuaternion(btVector3(c.x, c.y, c.z).normalized(), std::acos(glm::clamp(d, -1.0f, 1.0f)));
}

std::vector<Collider*> overlapCapsuleImpl(glm::vec3 p0, glm::vec3 p1, float radius, LayerMask mask,
                                          QueryTriggers triggers, bool stopAtFirst) {
    PhysicsWorld* world = queryWorld();
    if (!world || !(radius > 0)) return {};
    const glm::vec3 axis = p1 - p0;
    const float length = glm::length(axis);
    btTransform pose(btQuaternion::getIdentity(), toBt((p0 + p1) * 0.5f));
    btCollisionObject probe;
    // The probe only points at the shape, so the shape must live until the contact test returns;
    // both callers below keep it in their own scope.
    auto test = [&](btCollisionShape& shape) {
        probe.setCollisionShape(&shape);
        probe.setWorldTransform(pose);
        OverlapCollector collector(&probe, mask, triggers == QueryTriggers::ignore, stopAtFirst);
        world->bullet().contactTest(&probe, collector);
        // A member of a local is not moved implicitly on return, so the move is spelled out to
        // avoid copying the list.
        return std::move(collector.found);
    };
    // With coinciding end points the capsule is a sphere, and dividing the axis by its length
    // would fail.
    if (length <= 1e-6f) {
        btSphereShape sphere(radius);
        return test(sphere);
    }
    pose.setRotation(rotationFromUp(axis / length));
    // Bullet's capsule height is the distance between the end-sphere centres, without the caps.
    // Points at y 0.5 and 1.5 with radius 0.5 give height 1 and a shape 2 tall, centred at y 1.
    btCapsuleShape capsule(radius, length);
    return test(capsule);
}

}  // namespace

bool Physics::raycast(glm::vec3 origin, glm::vec3 direction, RaycastHit* hit, float maxDistance,
                      LayerMask mask, QueryTriggers triggers) {
    const float dirLength = glm::length(direction);
    const float length = queryLength(maxDistance);
    // Written so that a NaN direction is refused too. It runs before queryWorld, so an empty query
    // costs no sync.
    if (!(dirLength > 0) || length <= 0) return false;
    PhysicsWorld* world = queryWorld();
    if (!world) return false;
    // ClosestRay needs a unit direction, since its exact tests return t as a distance.
    const glm::vec3 unit = direction / dirLength;
    const glm::vec3 end = origin + unit * length;
    ClosestRay callback(toBt(origin), toBt(unit), length, mask, triggers == QueryTriggers::ignore);
    world->bullet().rayTest(toBt(origin), toBt(end), callback);
    const btCollisionObject* object = nullptr;
    btScalar fraction = 1;
    if (!callback.result(object, fraction)) return false;
    fillHit(hit, object, origin + unit * (fraction * length), toGlm(callback.normal), fraction * length);
    return true;
}

bool Physics::sphereCast(glm::vec3 origin, float radius, glm::vec3 direction, RaycastHit* hit,
                         float maxDistance, LayerMask mask, QueryTriggers triggers) {
    const float dirLength = glm::length(direction);
    const float length = queryLength(maxDistance);
    if (!(dirLength > 0) || length <= 0 || !(radius > 0)) return false;
    PhysicsWorld* world = queryWorld();
    if (!world) return false;
    // Normalizes and scales in one factor: direction (0, 0, 2) with length 10 is multiplied by 5
    // and ends 10 units away.
    const glm::vec3 end = origin + direction * (length / dirLength);
    btSphereShape sphere(radius);
    btTransform from, to;
    from.setIdentity();
    to.setIdentity();
    from.setOrigin(toBt(origin));
    to.setOrigin(toBt(end));
    ClosestSweep callback(mask, triggers == QueryTriggers::ignore);
    world->bullet().convexSweepTest(&sphere, from, to, callback);
    if (!callback.object) return false;
    fillHit(hit, callback.object, toGlm(callback.point), toGlm(callback.normal),
            callback.m_closestHitFraction * length);
    return true;
}

std::vector<Collider*> Physics::overlapCapsule(glm::vec3 point0, glm::vec3 point1, float radius,
                                               LayerMask mask, QueryTriggers triggers) {
    return overlapCapsuleImpl(point0, point1, radius, mask, triggers, false);
}

bool Physics::checkCapsule(glm::vec3 point0, glm::vec3 point1, float radius, LayerMask mask,
                           QueryTriggers triggers) {
    return !overlapCapsuleImpl(point0, point1, radius, mask, triggers, true).empty();
}

glm::vec3 Physics::gravity() {
    const PhysicsWorld* world = PhysicsWorld::current();
    // Without a world this is the value a new world starts with.
    return world ? world->gravity() : glm::vec3(0, -9.81f, 0);
}

void Physics::gravity(glm::vec3 value) {
    // Without a world the value is dropped, not kept for a world created later.
    if (PhysicsWorld* world = PhysicsWorld::current()) world->gravity(value);
}

void Physics::syncTransforms() {
    if (PhysicsWorld* world = PhysicsWorld::current()) world->syncTransforms();
}

}  // namespace zt
