// The copy template: what the spawn event's copy of another member's fighter is made of.
#include <gtest/gtest.h>

#include "match/HealthManager.h"
#include "match/NetworkView.h"
#include "network/bodies/ThirdPersonGraphics.h"
#include "network/bodies/ThirdPersonManager.h"
#include "network/events/OnlinePlayerManager.h"
#include "network/events/PlayerOnlineSync.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/physics/CharacterMover.h"
#include "platform/physics/PhysicsWorld.h"
#include "weapons/WeaponsManager.h"

namespace zt {
namespace {

// Builds one copy from the template in a bare headless engine, steps a single frame, then checks
// the root object's components and the references between them. No room, client or spawn event
// takes part, so a failure here points at the template or at what its components do in their first
// frame.
TEST(OnlinePlayerManagerTemplateTest, CarriesEverythingACopyNeeds) {
    Engine engine({.headless = true, .seed = 7, .memoryPrefs = true});
    engine.addSubsystem<PhysicsWorld>();
    engine.addSubsystem<AnimationSystem>();
    // glm takes w first, so (1, 0, 0, 0) is no rotation: the copy stands upright, which the height
    // comparison of the spot points relies on.
    GameObject* root = defineOnlinePlayerTemplate().instantiate({3, 0, 4}, glm::quat(1, 0, 0, 0));
    engine.step();
    auto* copy = root->getComponent<OnlinePlayerManager>();
    // An assertion, since the pointer is dereferenced below; components only tested for presence
    // use EXPECT, so one run reports all that are absent.
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->type, CharacterType::inactiveThirdPerson);
    EXPECT_EQ(root->layer(), layers::character);
    EXPECT_NE(root->getComponent<CharacterMover>(), nullptr);
    EXPECT_NE(root->getComponent<HealthManager>(), nullptr);
    EXPECT_NE(root->getComponent<NetworkView>(), nullptr);
    EXPECT_NE(root->getComponent<PlayerOnlineSync>(), nullptr);
    EXPECT_NE(root->getComponent<ThirdPersonGraphics>(), nullptr);
    auto* body = root->getComponent<ThirdPersonManager>();
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->eyes);
    EXPECT_TRUE(body->upperJoint);
    auto* guns = root->getComponent<WeaponsManager>();
    ASSERT_NE(guns, nullptr);
    EXPECT_TRUE(guns->weapons.empty());  // the weapon event equips it
    EXPECT_TRUE(guns->animTP);
    EXPECT_TRUE(guns->noUI);
    ASSERT_TRUE(copy->spotPoints);
    EXPECT_EQ(copy->spotPoints->childCount(), 3u);
    // Only the first two points are compared; the third may sit at any height.
    EXPECT_GT(copy->spotPoints->child(0)->position().y,
              copy->spotPoints->child(1)->position().y);                       // head first
    // Read through the copy's own reference, so that must be set too.
    EXPECT_EQ(copy->healthManager->health(), copy->healthManager->maxHealth);  // born when it started
}

}  // namespace
}  // namespace zt
