#pragma once
// The base of every physics shape on a scene object. A collider takes part in the simulation and in
// queries while it is enabled and its object is active; a disabled one is neither hit nor collided with.
// Without a RigidBody on the same object it is static: it follows its object wherever game code puts
// it (the pose is picked up before the next query or step). With one, the body decides (RigidBody.h).
//
// The shape sits at `center` in the object's local space and turns and scales with the object.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/physics/Bounds.h"

class btCollisionShape;

namespace zt {

class PhysicsWorld;
class RigidBody;
namespace physics_detail {
struct Body;
}

class Collider : public Component {
  public:
    Collider();
    ~Collider() override;

    /// A trigger is found by queries that ask for triggers but never blocks bodies or movers.
    bool isTrigger() const { return _isTrigger; }
    void isTrigger(bool value);
    /// Offset of the shape's centre from the object's origin, in the object's local space.
    glm::vec3 center() const { return _center; }
    void center(glm::vec3 value);
    float friction() const { return _friction; }
    void friction(float value);
    float bounciness() const { return _bounciness; }
    void bounciness(float value);

    /// World-space axis-aligned bounds at the object's current pose.
    virtual Bounds bounds() const;
    /// The rigid body on the same object, or nullptr for a static collider.
    RigidBody* attachedRigidBody() const;
    /// True while the collider is part of the physics world (enabled, active, a PhysicsWorld exists).
    bool isInWorld() const { return _worldIndex >= 0; }

    /// Appends the surface as world-space triangles (three points each) at the current pose: the input
    /// of navigation-mesh building. Round shapes give the triangles of their bounding box.
    virtual void appendWorldTriangles(std::vector<glm::vec3>& out) const;

    /// World pose of the shape's centre.
    glm::vec3 worldCenter() const;

  protected:
    void onEnable() override;
    void onDisable() override;

    /// The Bullet shape for the object's current world scale.
    virtual std::unique_ptr<btCollisionShape> makeShape(glm::vec3 scale,
                                                        physics_detail::Body& body) const = 0;
    /// Half the size of the shape's box in its own (unrotated) frame at that scale.
    virtual glm::vec3 halfExtents(glm::vec3 scale) const = 0;
    /// Subclasses call this when a size changes: the shape is rebuilt at once if the collider is live.
    void shapeChanged();
    /// Movers are kinematic whatever else is on their object.
    virtual bool alwaysKinematic() const { return false; }
    /// Triangle meshes cannot be simulated: a RigidBody on their object makes them kinematic.
    virtual bool canBeDynamic() const { return true; }
    /// World scale used for the shape (movers ignore scale).
    virtual glm::vec3 shapeScale() const;
    /// World rotation of the shape (movers stay upright).
    virtual glm::quat shapeRotation() const;

  private:
    friend class PhysicsWorld;
    friend class RigidBody;
    friend class CharacterMover;
    friend struct PhysicsAccess;

    /// Makes or remakes the Bullet body from the current settings and (re)adds it to the world.
    void rebuild();
    void removeFromWorld();
    /// Writes the object's pose into the Bullet body (and rebuilds the shape if the scale changed).
    void pushPose();
    /// Reads the simulated pose back into the object (dynamic bodies only).
    void pullPose();
    void applyMaterial();

    bool _isTrigger = false;
    glm::vec3 _center{0};
    float _friction = 0.5f;
    float _bounciness = 0.0f;
    std::unique_ptr<physics_detail::Body> _body;
    PhysicsWorld* _world = nullptr;
    int _worldIndex = -1;
};

}  // namespace zt
