#pragma once
// A rigid body for the collider on the same object. Dynamic (the default) bodies are moved by the
// simulation, which writes their pose back to the object after every step; setting the object's pose
// from game code teleports the body. Kinematic bodies follow their object and push dynamic ones.
#include <glm/glm.hpp>

#include "platform/core/Component.h"

namespace zt {

class Collider;

enum class ForceMode {
    force,           ///< newtons, applied over the next step
    acceleration,    ///< metres per second squared, over the next step, whatever the mass
    impulse,         ///< newton-seconds, at once
    velocityChange,  ///< metres per second, at once, whatever the mass
};

class RigidBody : public Component {
  public:
    RigidBody() = default;
    explicit RigidBody(float mass) : _mass(mass) {}

    /// Kilograms; at least 0.001.
    float mass() const { return _mass; }
    void mass(float value);
    bool isKinematic() const { return _isKinematic; }
    void isKinematic(bool value);
    bool useGravity() const { return _useGravity; }
    void useGravity(bool value);
    /// Linear and angular damping, 0..1 per second.
    float drag() const { return _drag; }
    void drag(float value);
    float angularDrag() const { return _angularDrag; }
    void angularDrag(float value);

    glm::vec3 velocity() const;
    void velocity(glm::vec3 value);
    glm::vec3 angularVelocity() const;
    void angularVelocity(glm::vec3 value);

    void addForce(glm::vec3 force, ForceMode mode = ForceMode::force);
    /// Applies `force` at the world point `position`, which also turns the body.
    void addForceAtPosition(glm::vec3 force, glm::vec3 position, ForceMode mode = ForceMode::force);
    void addTorque(glm::vec3 torque, ForceMode mode = ForceMode::force);

    /// A body at rest stops being simulated until something touches or pushes it.
    bool isSleeping() const;
    void wakeUp();

    /// The collider this body moves: the first one on the same object.
    Collider* collider() const;

  protected:
    void onEnable() override;
    void onDisable() override;

  private:
    void reconfigure();

    float _mass = 1.0f;
    bool _isKinematic = false;
    bool _useGravity = true;
    float _drag = 0.0f;
    float _angularDrag = 0.05f;
};

}  // namespace zt
