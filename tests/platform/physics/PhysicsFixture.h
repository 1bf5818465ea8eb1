#pragma once
// A headless engine with a physics world and helpers that build simple geometry.
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "support/SmallArena.h"

namespace zt::test {

class PhysicsFixture : public ::testing::Test {
  protected:
    Engine engine{{.headless = true, .seed = 7, .memoryPrefs = true}};
    PhysicsWorld& physics = engine.addSubsystem<PhysicsWorld>();

    static GameObject* box(glm::vec3 center, glm::vec3 size, const char* name = "box") {
        return addBox(center, size, name);
    }
    /// A 40 x 1 x 40 floor whose top is at y = 0.
    static GameObject* floor() { return addFloor(40, 40, "floor"); }
    /// A wedge of `size` centred on `center`, rising along +Z (the arena ramps' shape).
    static GameObject* ramp(glm::vec3 center, glm::vec3 size) { return addRamp(center, size); }
};

}  // namespace zt::test
