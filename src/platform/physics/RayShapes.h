#pragma once
// Exact ray tests against the primitive shapes, in the shape's own frame (centred, unrotated, Bullet's
// capsule along Y). A ray that starts inside the shape does not hit it. Internal to the physics module.
#include <LinearMath/btVector3.h>

namespace zt::physics_detail {

/// `dir` is unit length; on a hit, `t` is the distance to the surface (at most `maxT`) and `normal` the
/// outward normal there.
bool rayBox(const btVector3& origin, const btVector3& dir, const btVector3& half, btScalar maxT, btScalar& t,
            btVector3& normal);
bool raySphere(const btVector3& origin, const btVector3& dir, btScalar radius, btScalar maxT, btScalar& t,
               btVector3& normal);
/// A capsule whose end spheres of `radius` are centred at y = -halfHeight and +halfHeight.
bool rayCapsule(const btVector3& origin, const btVector3& dir, btScalar radius, btScalar halfHeight,
                btScalar maxT, btScalar& t, btVector3& normal);

}  // namespace zt::physics_detail
