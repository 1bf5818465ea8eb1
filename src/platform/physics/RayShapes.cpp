/*
 * Solves a ray exactly against a box, a sphere or a Y-axis capsule centred on the origin. The ray
 * must be given in the shape's own frame with a unit direction, so that t is a distance. Only the
 * entry into the shape counts: a start inside or an entry beyond maxT is a miss, and the outputs
 * are to be read only after a true result.
 */
#include "platform/physics/RayShapes.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace zt::physics_detail {

bool rayBox(const btVector3& origin, const btVector3& dir, const btVector3& half, btScalar maxT, btScalar& t,
            btVector3& normal) {
    if (std::abs(origin.x()) < half.x() && std::abs(origin.y()) < half.y() && std::abs(origin.z()) < half.z())
        return false;  // starts inside
    btScalar tNear = -SIMD_INFINITY, tFar = SIMD_INFINITY;
    int axisNear = -1;
    // Each axis narrows the span of t in which the ray is between both faces. From (-5, 0, 0)
    // along +X with half size 1, X gives 4 to 6, Y and Z are parallel and inside, so the entry is
    // at 4 with normal -X.
    for (int i = 0; i < 3; ++i) {
        if (std::abs(dir[i]) < 1e-12f) {
            if (origin[i] < -half[i] || origin[i] > half[i]) return false;  // parallel and outside the slab
            continue;
        }
        const btScalar inv = 1 / dir[i];
        btScalar t0 = (-half[i] - origin[i]) * inv, t1 = (half[i] - origin[i]) * inv;
        if (t0 > t1) std::swap(t0, t1);
        if (t0 > tNear) {
            tNear = t0;
            axisNear = i;
        }
        tFar = std::min(tFar, t1);
        if (tNear > tFar) return false;
    }
    // A negative entry lies behind the start. A start exactly on a face, heading inwards, still
    // hits at 0.
    if (axisNear < 0 || tNear < 0 || tNear > maxT) return false;
    t = tNear;
    normal.setZero();
    normal[axisNear] = dir[axisNear] > 0 ? -1 : 1;
    return true;
}

namespace {
/// Entry of a ray into a sphere at `center`; false when it misses, starts inside or is beyond maxT.
bool sphereEntry(const btVector3& origin, const btVector3& dir, const btVector3& center, btScalar radius,
                 btScalar maxT, btScalar& t) {
    const btVector3 o = origin - center;
    const btScalar c = o.length2() - radius * radius;
    if (c < 0) return false;
    // The quadratic has leading factor 1 because the direction is unit length. From 5 units away
    // straight at radius 1, b is -5, c is 24 and disc is 1, so the entry is at 4.
    const btScalar b = o.dot(dir);
    const btScalar disc = b * b - c;
    if (disc < 0) return false;
    const btScalar hit = -b - std::sqrt(disc);
    if (hit < 0 || hit > maxT) return false;
    t = hit;
    return true;
}
}  // namespace

bool raySphere(const btVector3& origin, const btVector3& dir, btScalar radius, btScalar maxT, btScalar& t,
               btVector3& normal) {
    if (!sphereEntry(origin, dir, btVector3(0, 0, 0), radius, maxT, t)) return false;
    normal = (origin + dir * t) / radius;
    return true;
}

bool rayCapsule(const btVector3& origin, const btVector3& dir, btScalar radius, btScalar halfHeight,
                btScalar maxT, btScalar& t, btVector3& normal) {
    // Starting inside: closer to the axis segment than the radius.
    const btScalar clampedY = std::max(-halfHeight, std::min(halfHeight, origin.y()));
    if ((origin - btVector3(0, clampedY, 0)).length2() < radius * radius) return false;

    bool found = false;
    btScalar best = maxT;
    // The side: the infinite cylinder x^2 + z^2 = r^2, kept where |y| <= halfHeight.
    const btScalar a = dir.x() * dir.x() + dir.z() * dir.z();
    // A ray along the axis can only enter through a cap, and a would be a zero divisor.
    if (a > 1e-12f) {
        const btScalar b = origin.x() * dir.x() + origin.z() * dir.z();
        const btScalar c = origin.x() * origin.x() + origin.z() * origin.z() - radius * radius;
        const btScalar disc = b * b - a * c;
        if (disc >= 0) {
            const btScalar hit = (-b - std::sqrt(disc)) / a;
            const btScalar y = origin.y() + dir.y() * hit;
            if (hit >= 0 && hit <= best && std::abs(y) <= halfHeight) {
                best = hit;
                found = true;
                normal = btVector3(origin.x() + dir.x() * hit, 0, origin.z() + dir.z() * hit) / radius;
            }
        }
    }
    // The end caps: each sphere counts only beyond its end of the side.
    for (const btScalar end : {halfHeight, -halfHeight}) {
        btScalar hit;
        const btVector3 center(0, end, 0);
        // Passing best as the limit means a cap replaces an earlier hit only if it is no farther.
        if (!sphereEntry(origin, dir, center, radius, best, hit)) continue;
        const btVector3 p = origin + dir * hit;
        // The inner half of each end sphere lies within the cylinder and is not surface. With
        // halfHeight 1, a hit on the top sphere at y 0.5 is dropped. With halfHeight 0 neither
        // test applies and the whole sphere counts.
        if ((end > 0 && p.y() < end) || (end < 0 && p.y() > end)) continue;
        best = hit;
        found = true;
        normal = (p - center) / radius;
    }
    if (found) t = best;
    return found;
}

}  // namespace zt::physics_detail
