#pragma once
// The physics service: one Bullet world with gravity (0, -9.81, 0), stepped once per fixed step after
// the components' physics-step callbacks. Add it to the engine before any collider goes live:
//
//     engine.addSubsystem<PhysicsWorld>();
//
// It keeps every live collider in a list with the transform version it last saw, so a sync (before
// each step and each query) costs one comparison per collider and touches Bullet only for what moved.
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "platform/core/Subsystem.h"

class btDiscreteDynamicsWorld;

namespace zt {

class Collider;
class GameObject;

class PhysicsWorld : public Subsystem {
  public:
    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// The live physics service, or nullptr when none was added.
    static PhysicsWorld* current();

    glm::vec3 gravity() const { return _gravity; }
    void gravity(glm::vec3 value);

    /// Pushes the pose of every collider whose object moved since the last sync into Bullet.
    void syncTransforms();
    std::size_t colliderCount() const { return _entries.size(); }
    uint64_t stepCount() const { return _steps; }

    /// The Bullet world, for the platform's own query code.
    btDiscreteDynamicsWorld& bullet();

    void physicsStep(float fixedDeltaTime) override;

  private:
    friend class Collider;
    struct Entry {
        Collider* collider;
        const GameObject* object;
        uint32_t version;
    };
    struct Impl;

    void add(Collider* collider);
    void remove(Collider* collider);
    /// The collider's pose was just written by physics itself: no need to push it again.
    void markSynced(const Collider* collider);

    std::unique_ptr<Impl> _impl;
    std::vector<Entry> _entries;
    glm::vec3 _gravity{0, -9.81f, 0};
    uint64_t _steps = 0;
};

}  // namespace zt
