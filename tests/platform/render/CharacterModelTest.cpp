// The procedural fighter, arms and guns, headless: the skeleton's bones, the gun mesh bound to the rig's
// "Gun" and "Mag" bones, and the animators' states, speeds and events as the game drives them.
#include <gtest/gtest.h>

#include "match/ArenaVisuals.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/anim/Animator.h"
#include "platform/anim/models/CharacterModels.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace zt {
namespace {

class CharacterModelTest : public ::testing::Test {
  protected:
    CharacterModelTest() : engine(EngineConfig{.headless = true, .frameTime = 0.05, .memoryPrefs = true}) {
        engine.addSubsystem<AnimationSystem>();
    }
    Engine engine;
};

TEST_F(CharacterModelTest, FighterHasTheNamedSkeletonAndBodyBoundToIt) {
    GameObject* root = GameObject::create("Fighter");
    const FighterRig rig = FighterModel::build(*root);
    for (const char* name : {"Hips", "Spine", "Chest", "Head", "LeftArm", "LeftForeArm", "LeftHand",
                             "RightArm", "RightForeArm", "Hand", "Gun", "Mag", "LeftUpLeg", "RightFoot"}) {
        bool found = false;
        for (const auto& b : rig.renderer->bones())
            found |= b && b->name() == name;
        EXPECT_TRUE(found) << name;
    }
    EXPECT_EQ(rig.renderer->bones().size(), rig.renderer->mesh()->bindposes.size());
    EXPECT_EQ(rig.hand->name(), "Hand");
    EXPECT_TRUE(rig.gun->isChildOf(rig.hand));
    EXPECT_TRUE(rig.eyes->isChildOf(rig.spine));
    // At rest every skin matrix is the body's own transform: the mesh shows as built.
    root->position({4, 0, 2});
    std::vector<glm::mat4> skin;
    rig.renderer->skinMatrices(skin);
    for (const glm::mat4& m : skin)
        EXPECT_LT(glm::length(glm::vec3(m[3]) - glm::vec3(4, 0, 2)), 1e-4f);
}

TEST_F(CharacterModelTest, GunMeshFollowsTheGunAndMagBonesAfterRebinding) {
    GameObject* f = ArenaVisuals::spawnFighter({0, 0, 0}, 0, {0, 0.5f, 1, 1}, GunCategory::smg);
    auto* gun =
        f->find("Hips/Spine/Chest/RightArm/RightForeArm/Hand/SMG")->getComponent<SkinnedMeshRenderer>();
    ASSERT_NE(gun, nullptr);
    ASSERT_EQ(gun->bones().size(), 2u);
    EXPECT_EQ(gun->bones()[0]->name(), "Gun");
    EXPECT_EQ(gun->bones()[1]->name(), "Mag");
    std::vector<glm::mat4> skin;
    gun->skinMatrices(skin);
    // Both slots place gun-space points on the gun bone while the magazine is at rest.
    const glm::vec4 p(0, -0.05f, 0.1f, 1);
    EXPECT_LT(glm::distance(glm::vec3(skin[0] * p), glm::vec3(skin[1] * p)), 1e-4f);
    // Moving the Mag bone moves only slot 1.
    GameObject* mag = gun->bones()[1].get();
    mag->localPosition(mag->localPosition() + glm::vec3(0, -0.2f, 0));
    gun->skinMatrices(skin);
    EXPECT_NEAR(glm::distance(glm::vec3(skin[0] * p), glm::vec3(skin[1] * p)), 0.2f, 1e-4f);
    // Outline in the team colour on the body and the gun, the marker coloured too.
    for (MeshRenderer* r : f->getComponentsInChildren<MeshRenderer>())
        EXPECT_EQ(r->material().getColor("_OutlineColor"), glm::vec4(0, 0.5f, 1, 1))
            << r->gameObject()->name();
    EXPECT_EQ(f->find("Checker")->getComponent<MeshRenderer>()->material().getColor("_BaseColor"),
              glm::vec4(0, 0.5f, 1, 1));
}

TEST_F(CharacterModelTest, ThirdPersonReloadLastsOneSecondOverReloadSpeed) {
    GameObject* root = GameObject::create("Fighter");
    Animator* anim = FighterModel::build(*root).animator;
    engine.step();
    const int upper = anim->layerIndex("UpperBody");
    for (const float speed : {1.0f, 2.0f, 0.5f}) {
        anim->setFloat("ReloadSpeed", speed);
        anim->setBool("Reload", true);
        engine.step();
        anim->setBool("Reload", false);  // the avatar holds it for one update only
        ASSERT_EQ(anim->nextStateInfo(upper).name, "Reload");
        int frames = 1;
        while (anim->currentStateName(upper) != "Empty" || anim->isInTransition(upper)) {
            engine.step();
            ++frames;
            ASSERT_LT(frames, 200);
        }
        // One second of clip, plus the fades in and out.
        EXPECT_NEAR(static_cast<float>(frames) * 0.05f, 1.0f / speed + 0.1f, 0.11f) << speed;
    }
}

TEST_F(CharacterModelTest, WalkingFiresFootstepsAndDieTriggerEndsInDie) {
    GameObject* root = GameObject::create("Fighter");
    Animator* anim = FighterModel::build(*root).animator;
    int steps = 0;
    anim->onEvent("PlayFootstepSound", [&](const AnimationEvent&) { ++steps; });
    anim->setFloat("MoveSpeedZ", 1);
    anim->setFloat("MoveMagnitude", 1);
    engine.run(40);  // 2 s at 0.9 s a cycle, two steps a cycle
    EXPECT_EQ(anim->currentStateName(), "Move");
    EXPECT_GE(steps, 4);
    EXPECT_LE(steps, 5);
    anim->setTrigger("Die");
    engine.run(10);
    EXPECT_EQ(anim->currentStateName(), "Die");
    anim->crossFade("Idle", 0.01f);
    engine.step();
    EXPECT_EQ(anim->currentStateName(), "Idle");
}

TEST_F(CharacterModelTest, FirstPersonArmsHaveTheStatesTheControllerUses) {
    GameObject* root = GameObject::create("Arms");
    const ArmsRig rig = ArmsModel::build(*root, GunCategory::sniperRifle);
    Animator* anim = rig.animator;
    for (const char* s : {"Idle", "Aim", "Shot", "ShotAim", "Reload", "Die"})
        EXPECT_TRUE(anim->hasState(s)) << s;
    anim->crossFade("Aim", 0.05f);
    engine.run(3);
    anim->crossFade("ShotAim", 0.05f);
    engine.run(10);
    EXPECT_EQ(anim->currentStateName(), "Aim");  // a shot while aiming returns to aiming
    anim->setFloat("ReloadSpeed", 0.5f);
    anim->crossFade("Reload", 0.05f);
    engine.run(30);
    EXPECT_EQ(anim->currentStateName(), "Reload");
    EXPECT_NEAR(anim->normalizedTime(), 30 * 0.05f * 0.5f, 0.03f);
    engine.run(20);
    EXPECT_EQ(anim->currentStateName(), "Idle");
    anim->animationSet(ArmsModel::animationSet(GunCategory::shotgun));
    anim->setTrigger("Die");
    engine.run(5);
    EXPECT_EQ(anim->currentStateName(), "Die");
}

}  // namespace
}  // namespace zt
