#pragma once
// A headless engine with physics, a private cache directory, and a small test level: a 30 x 30 floor,
// a wall across the middle with gaps at both ends, a ramp up to a raised platform, a tall pillar whose
// top nobody can reach, and a loose crate.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/nav/NavMeshSurface.h"
#include "platform/nav/Navigation.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "support/SmallArena.h"
#include "support/TempDir.h"

namespace zt::test {

class NavFixture : public ::testing::Test {
  protected:
    TempDirInEnv cache{"ZINTAR_CACHE_DIR", "nav-test"};
    Engine engine{{.headless = true, .seed = 7, .memoryPrefs = true}};
    PhysicsWorld& physics = engine.addSubsystem<PhysicsWorld>();

    static GameObject* box(glm::vec3 center, glm::vec3 size, const char* name = "box") {
        return addBox(center, size, name);
    }
    static GameObject* ramp(glm::vec3 center, glm::vec3 size) { return addRamp(center, size); }

    /// The level and a surface seeded at the floor's south-west corner, built as a scene would be:
    /// everything goes live together when the construction scope ends, the surface last.
    NavMeshSurface* buildLevel(std::string cacheKey = "") {
        NavMeshSurface* surface = nullptr;
        {
            ConstructionScope scope;
            box({0, -0.5f, 0}, {30, 1, 30}, "floor");
            box({0, 1, 0}, {1, 2, 20}, "wall");       // x = 0, z from -10 to 10
            box({10, 1, 10}, {6, 2, 6}, "platform");  // top at y = 2, x 7..13, z 7..13
            ramp({10, 1, 4.5f}, {3, 2, 5});           // from z = 2 (floor) up to z = 7 (platform)
            box({-10, 2, -10}, {4, 4, 4}, "pillar");  // top at y = 4, no way up
            GameObject* crate = box({-8, 0.5f, 8}, {1.2f, 1, 1.2f}, "crate");
            crate->addComponent<RigidBody>(5.0f);
            surface = GameObject::create("navmesh")->addComponent<NavMeshSurface>();
            surface->seedPoints({{-12, 0, -12}});
            surface->cacheKey(std::move(cacheKey));
        }
        EXPECT_NE(surface->navMesh(), nullptr);
        return surface;
    }
};

}  // namespace zt::test
