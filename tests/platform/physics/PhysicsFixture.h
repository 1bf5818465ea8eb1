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

namespace zt::test {

class PhysicsFixture : public ::testing::Test {
  protected:
    Engine engine{{.headless = true, .seed = 7, .memoryPrefs = true}};
    PhysicsWorld& physics = engine.addSubsystem<PhysicsWorld>();

    static GameObject* box(glm::vec3 center, glm::vec3 size, const char* name = "box") {
        GameObject* o = GameObject::create(name);
        o->position(center);
        o->addComponent<BoxCollider>(size);
        return o;
    }
    /// A 40 x 1 x 40 floor whose top is at y = 0.
    static GameObject* floor() { return box({0, -0.5f, 0}, {40, 1, 40}, "floor"); }

    /// A wedge of `size` centred on `center`, rising along +Z (the arena ramps' shape).
    static GameObject* ramp(glm::vec3 center, glm::vec3 size) {
        const glm::vec3 h = size * 0.5f;
        auto mesh = std::make_shared<TriangleMesh>();
        mesh->vertices = {{-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {-h.x, -h.y, h.z},
                          {h.x, -h.y, h.z},   {-h.x, h.y, h.z},  {h.x, h.y, h.z}};
        // slope, bottom, back wall, right side, left side; front faces outward
        mesh->indices = {0, 4, 5, 0, 5, 1, 0, 1, 3, 0, 3, 2, 2, 3, 5, 2, 5, 4, 1, 5, 3, 0, 2, 4};
        GameObject* o = GameObject::create("ramp");
        o->position(center);
        o->addComponent<MeshCollider>(mesh);
        return o;
    }
};

}  // namespace zt::test
