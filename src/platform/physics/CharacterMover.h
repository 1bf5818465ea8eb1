#pragma once
// The capsule character mover: an upright capsule that game code moves by a displacement with collide-
// and-slide. It climbs steps up to `stepOffset` while walking on the ground, walks up slopes up to
// `slopeLimit` and treats steeper ones as walls, and reports on which sides the move touched something.
// It is not simulated and not pushed by anything; for other bodies and for queries it is a kinematic
// capsule (raycasts hit it) without friction that blocks bodies but never shoves them: game code pushes
// what it walks into from its `colliderHit` notifications. A disabled mover neither moves nor blocks.
//
// The capsule's centre is at the object's position plus `center` (rotated with the object); the size
// is in world units and ignores the object's scale. The object's rotation does not tilt the capsule.
#include <cstdint>
#include <glm/glm.hpp>

#include "platform/core/Object.h"
#include "platform/core/Signal.h"
#include "platform/physics/Collider.h"

namespace zt {

class RigidBody;

/// Sides on which a move touched something.
enum class CollisionFlags : uint8_t { none = 0, sides = 1, above = 2, below = 4 };
constexpr CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}
constexpr CollisionFlags operator&(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<uint8_t>(a) & static_cast<uint8_t>(b));
}
constexpr CollisionFlags& operator|=(CollisionFlags& a, CollisionFlags b) {
    return a = a | b;
}
/// True when `flags` has any of the bits in `which`.
constexpr bool hasAny(CollisionFlags flags, CollisionFlags which) {
    return (flags & which) != CollisionFlags::none;
}

class CharacterMover;

/// One collider touched during a move.
struct ControllerColliderHit {
    Handle<CharacterMover> controller;
    Handle<Collider> colliderHandle;
    glm::vec3 point{0};          ///< contact point, world space
    glm::vec3 normal{0};         ///< surface normal at the contact, facing the mover
    glm::vec3 moveDirection{0};  ///< direction of the part of the move that made the contact
    float moveLength = 0;        ///< how far that part had moved when it touched

    Collider* collider() const { return colliderHandle.get(); }
    GameObject* gameObject() const;
    RigidBody* rigidBody() const;
};

class CharacterMover : public Collider {
  public:
    CharacterMover() { friction(0); }
    CharacterMover(float radius, float height) : _radius(radius), _height(height) { friction(0); }

    float radius() const { return _radius; }
    void radius(float value);
    /// Full height, end caps included; never less than twice the radius.
    float height() const { return _height; }
    void height(float value);
    /// Highest step climbed while walking on the ground, metres.
    float stepOffset() const { return _stepOffset; }
    void stepOffset(float value) { _stepOffset = value < 0 ? 0 : value; }
    /// Steepest walkable slope, degrees. Steeper surfaces act as walls.
    float slopeLimit() const { return _slopeLimit; }
    void slopeLimit(float value);
    /// Gap kept between the capsule and what it touches, metres.
    float skinWidth() const { return _skinWidth; }
    void skinWidth(float value);
    /// Moves shorter than this are not made (but the ground is still probed).
    float minMoveDistance() const { return _minMoveDistance; }
    void minMoveDistance(float value) { _minMoveDistance = value < 0 ? 0 : value; }

    /// Moves by `displacement` (world units) with collide-and-slide and returns the sides touched. A
    /// disabled mover does nothing and returns `none`. The notifications of `colliderHit` are sent before
    /// this returns, once per collider touched.
    CollisionFlags move(glm::vec3 displacement);
    /// The flags of the last move.
    CollisionFlags collisionFlags() const { return _collisionFlags; }
    /// The last move touched ground below (a walkable surface).
    bool isGrounded() const { return hasAny(_collisionFlags, CollisionFlags::below); }
    /// The velocity of the last move: the distance actually moved over the frame's (or fixed step's)
    /// duration. While a `colliderHit` notification runs it is the velocity with which the mover ran into
    /// that collider: the asked-for velocity of the part of the move that touched it (sideways for a
    /// wall or a crate, downward for the ground, upward for a ceiling).
    glm::vec3 velocity() const { return _velocity; }

    /// One notification per collider touched during a move.
    Signal<const ControllerColliderHit&> colliderHit;

  protected:
    std::unique_ptr<btCollisionShape> makeShape(glm::vec3 scale, physics_detail::Body& body) const override;
    glm::vec3 halfExtents(glm::vec3 scale) const override;
    bool alwaysKinematic() const override { return true; }
    glm::vec3 shapeScale() const override { return glm::vec3(1); }
    glm::quat shapeRotation() const override { return glm::quat(1, 0, 0, 0); }
    void onDisable() override;

  private:
    struct Pass;
    float _radius = 0.5f;
    float _height = 2.0f;
    float _stepOffset = 0.3f;
    float _slopeLimit = 45.0f;
    float _skinWidth = 0.02f;
    float _minMoveDistance = 0.0f;
    CollisionFlags _collisionFlags = CollisionFlags::none;
    glm::vec3 _velocity{0};
    bool _moving = false;
};

}  // namespace zt
