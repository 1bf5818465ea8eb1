#pragma once
// Scene queries. Each one first syncs the colliders that moved, so it always sees the current poses.
//
// Rays and sphere casts report the first hit. A ray that starts inside a convex collider (a character's
// own capsule around its eyes, a crate) does not hit that collider, and triangle meshes are hit from
// their front side only, so a ray leaving a closed mesh passes out of it. A sphere cast ignores the
// colliders it overlaps where it starts. Queries without a PhysicsWorld find nothing.
#include <glm/glm.hpp>
#include <limits>
#include <vector>

#include "platform/core/Layers.h"
#include "platform/physics/RaycastHit.h"

namespace zt {

class Collider;

/// Anything with an `origin` and a `direction` (the renderer's camera rays).
template <typename R>
concept RayLike = requires(const R& r) {
    { r.origin } -> std::convertible_to<glm::vec3>;
    { r.direction } -> std::convertible_to<glm::vec3>;
};

class Physics {
  public:
    Physics() = delete;

    static constexpr float infinity = std::numeric_limits<float>::infinity();
    /// An unlimited query reaches this far (metres).
    static constexpr float maxQueryDistance = 10000.0f;

    /// First collider along the ray within `maxDistance` on a layer in `mask`. `direction` need not be
    /// unit length; a zero direction hits nothing. `hit` may be null.
    static bool raycast(glm::vec3 origin, glm::vec3 direction, RaycastHit* hit = nullptr,
                        float maxDistance = infinity, LayerMask mask = layers::defaultRaycast,
                        QueryTriggers triggers = QueryTriggers::collide);
    template <RayLike R>
    static bool raycast(const R& ray, RaycastHit* hit = nullptr, float maxDistance = infinity,
                        LayerMask mask = layers::defaultRaycast,
                        QueryTriggers triggers = QueryTriggers::collide) {
        return raycast(glm::vec3(ray.origin), glm::vec3(ray.direction), hit, maxDistance, mask, triggers);
    }

    /// First collider touched by a sphere of `radius` swept from `origin` along `direction`.
    /// `hit->distance` is how far the sphere's centre travelled; `hit->point` is the contact point.
    static bool sphereCast(glm::vec3 origin, float radius, glm::vec3 direction, RaycastHit* hit = nullptr,
                           float maxDistance = infinity, LayerMask mask = layers::defaultRaycast,
                           QueryTriggers triggers = QueryTriggers::collide);
    template <RayLike R>
    static bool sphereCast(const R& ray, float radius, RaycastHit* hit = nullptr,
                           float maxDistance = infinity, LayerMask mask = layers::defaultRaycast,
                           QueryTriggers triggers = QueryTriggers::collide) {
        return sphereCast(glm::vec3(ray.origin), radius, glm::vec3(ray.direction), hit, maxDistance, mask,
                          triggers);
    }

    /// Every collider that overlaps or touches the capsule whose end spheres of `radius` are centred on
    /// `point0` and `point1`, each listed once. The default mask is every layer.
    static std::vector<Collider*> overlapCapsule(glm::vec3 point0, glm::vec3 point1, float radius,
                                                 LayerMask mask = layers::everything,
                                                 QueryTriggers triggers = QueryTriggers::collide);
    /// True when overlapCapsule would find anything (stops at the first).
    static bool checkCapsule(glm::vec3 point0, glm::vec3 point1, float radius,
                             LayerMask mask = layers::everything,
                             QueryTriggers triggers = QueryTriggers::collide);

    /// The world's gravity, (0, -9.81, 0) unless changed.
    static glm::vec3 gravity();
    static void gravity(glm::vec3 value);

    /// Pushes moved poses into the simulation now (queries and steps do this themselves).
    static void syncTransforms();
};

}  // namespace zt
