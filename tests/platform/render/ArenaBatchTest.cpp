// Dressing an arena for drawing, headless: the blocks that never move become one mesh per layer in the
// root's space, loose crates and hidden blocks keep a renderer each, and dressing again adds nothing.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "match/ArenaBlock.h"
#include "match/ArenaVisuals.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/MeshRenderer.h"

namespace zt {
namespace {

GameObject* block(GameObject* parent, const char* name, glm::vec3 center, glm::vec3 size, float yaw = 0,
                  int layer = 0) {
    GameObject* o = GameObject::create(name, parent);
    o->position(center);
    o->eulerAngles({0, yaw, 0});
    o->layer(layer);
    o->addComponent<ArenaBlock>(ArenaBlock::Shape::box, size, glm::vec4(0.5f, 0.5f, 0.5f, 1));
    return o;
}

std::vector<MeshRenderer*> batches(GameObject* root) {
    std::vector<MeshRenderer*> out;
    for (MeshRenderer* r : root->getComponentsInChildren<MeshRenderer>(true))
        if (r->gameObject()->name() == "Static Geometry") out.push_back(r);
    return out;
}

TEST(ArenaBatchTest, StaticBlocksDrawAsOneMeshPerLayerAndLooseCratesOnTheirOwn) {
    Engine engine(EngineConfig{.headless = true, .memoryPrefs = true});
    engine.addSubsystem<PhysicsWorld>();
    GameObject* root = GameObject::create("Arena");
    root->position({10, 0, 0});  // the batch lives in the root's space
    block(root, "Floor", {10, -0.5f, 0}, {4, 1, 4});
    block(root, "Pillar", {12, 0.5f, 0}, {1, 1, 3}, 90);  // turned: 3 m along x
    block(root, "Marker", {10, 3, 0}, {1, 1, 1}, 0, 7);
    block(root, "Crate", {9, 0.5f, 1}, {1, 1, 1})->addComponent<RigidBody>(2.0f);
    block(root, "Hidden", {8, 0.5f, 0}, {1, 1, 1})->setActive(false);

    EXPECT_EQ(ArenaVisuals::attach(*root), 5);
    const std::vector<MeshRenderer*> drawn = batches(root);
    ASSERT_EQ(drawn.size(), 2u) << "one batch per layer";
    MeshRenderer* ground = drawn[0]->gameObject()->layer() == 0 ? drawn[0] : drawn[1];
    EXPECT_EQ(drawn[0]->gameObject()->layer() + drawn[1]->gameObject()->layer(), 7);
    EXPECT_NE(root->find("Crate")->getComponent<MeshRenderer>(), nullptr) << "a crate moves: its own";
    EXPECT_NE(root->find("Hidden")->getComponent<MeshRenderer>(), nullptr);
    EXPECT_EQ(root->find("Floor")->getComponent<MeshRenderer>(), nullptr);

    const Mesh& mesh = *ground->mesh();
    EXPECT_EQ(mesh.triangleCount(), 24u) << "the floor and the pillar";
    const MeshBounds b = mesh.bounds();
    EXPECT_NEAR(b.min.x, -2.0f, 1e-4f);
    EXPECT_NEAR(b.max.x, 3.5f, 1e-4f) << "the pillar turned by its yaw, in the root's space";
    EXPECT_NEAR(b.min.y, -1.0f, 1e-4f);
    EXPECT_NEAR(b.max.y, 1.0f, 1e-4f);
    EXPECT_NEAR(b.max.z, 2.0f, 1e-4f);
    // The floor is drawn last, behind what stands on it.
    for (std::size_t i = mesh.indices.size() - 36; i < mesh.indices.size(); ++i)
        EXPECT_LE(mesh.vertices[mesh.indices[i]].position.y, 0.0f + 1e-4f);

    EXPECT_EQ(ArenaVisuals::attach(*root), 0) << "dressing again leaves every block as it is";
    EXPECT_EQ(batches(root).size(), 2u);
}

}  // namespace
}  // namespace zt
