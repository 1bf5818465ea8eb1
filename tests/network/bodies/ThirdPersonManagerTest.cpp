// Third-person bodies: animator parameters from movement and the one-frame reload request, yaw and
// upper-body pitch with and without smoothing, the eyes following the pitch, and death and birth.
#include <map>

#include "network/bodies/ThirdPersonManager.h"
#include "platform/core/MathUtil.h"
#include "platform/core/Time.h"
#include "weapons/WeaponTestWorld.h"

namespace zt::test {
namespace {

/// Records, per frame, whether an animator update saw the "Reload" request.
class ParameterProbe : public StateBehaviour {
  public:
    // Borrowed, not owned: the map must outlive every animator update that can reach the probe.
    // Null turns recording off.
    std::map<uint64_t, bool>* reloadSeen = nullptr;
    void onStateUpdate(Animator& animator, const AnimatorStateInfo&) override {
        // Indexing creates a false entry for a new frame, so the map's size counts the frames
        // observed. The |= keeps a true from one probe when a second one reports in the same
        // frame.
        if (reloadSeen) (*reloadSeen)[Time::current().frameCount()] |= animator.getBool("Reload");
    }
};

// A bot with one gun, an eyes object under its spine bone and a ThirdPersonManager that pitches
// that same bone, so turning the joint also carries the eyes along. The constructor steps once, so
// each test starts from a manager that has already been through a frame.
class ThirdPersonManagerTest : public WeaponTestWorld {
  protected:
    ThirdPersonManagerTest() {
        WeaponDefinition slow = testGunValues("Slow");  // a 2 s reload
        body = spawn({.guns = {testGun(slow)}}, "Bot");
        GameObject* root = body.root.get();
        eyes = GameObject::create("Eyes", body.bone("Spine"));
        eyes->localPosition({0, 0.3f, 0.1f});
        tps = root->addComponent<ThirdPersonManager>();
        tps->upperJoint = body.bone("Spine");
        tps->eyes = eyes;
        // Not a duration of 10 s: the smoothing test expects the turn to be within 0.1 degrees of
        // its target after about 2 s.
        tps->smoothTime = 10.0f;
        engine.step();
    }
    GameObject& spine() { return *body.bone("Spine"); }

    Fighter body;
    Handle<GameObject> eyes;
    Handle<ThirdPersonManager> tps;
};

// The fixture sets only the joint, the eyes and the smoothing, so these three references must come
// from the manager's own lookup.
TEST_F(ThirdPersonManagerTest, FindsItsPartsWhenCreated) {
    EXPECT_EQ(tps->anim.get(), body.animator.get());
    EXPECT_EQ(tps->weaponsManager.get(), body.weapons.get());
    EXPECT_EQ(tps->character.get(), body.root.get());
}

TEST_F(ThirdPersonManagerTest, MovementAndTheWeaponsReloadSpeedReachTheAnimator) {
    tps->moveSpeed = {0.6f, 0.3f, 0.8f};
    engine.step();
    Animator& a = *body.animator;
    EXPECT_FLOAT_EQ(a.getFloat("MoveSpeedX"), 0.6f);
    EXPECT_FLOAT_EQ(a.getFloat("MoveSpeedZ"), 0.8f);
    // The magnitude includes the vertical part: sqrt(0.36 + 0.09 + 0.64) is about 1.04, where X
    // and Z alone would give 1.0.
    EXPECT_FLOAT_EQ(a.getFloat("MoveMagnitude"), glm::length(glm::vec3(0.6f, 0.3f, 0.8f)));
    EXPECT_FLOAT_EQ(a.getFloat("ReloadSpeed"), 0.5f);  // a 2 s reload
}

TEST_F(ThirdPersonManagerTest, AReloadRequestIsAOneFramePulseThatPlaysTheReload) {
    std::map<uint64_t, bool> seen;
    // Both states need a probe, because the request moves the animator from Idle to Reload and
    // either may be the one updating in a given frame.
    for (const char* state : {"Idle", "Reload"}) {
        auto probe = std::make_unique<ParameterProbe>();
        probe->reloadSeen = &seen;
        body.animator->addBehaviour(state, std::move(probe));
    }
    // An empty magazine makes the refill at the end visible.
    body.gun()->currentAmmo(0);
    tps->reload = true;
    engine.step();
    EXPECT_FALSE(tps->reload);
    // Further frames give a request that was not cleared the chance to be seen a second time.
    for (int i = 0; i < 10; ++i)
        engine.step();
    ASSERT_GE(seen.size(), 5u);
    EXPECT_EQ(std::count_if(seen.begin(), seen.end(), [](const auto& frame) { return frame.second; }), 1)
        << "exactly one frame's animation update sees the request";
    // Outlasts the 2 s reload with room for the transition into it.
    engine.runFor(2.5);
    EXPECT_EQ(body.gun()->currentAmmo(), 10);  // the reload state refilled the magazine
}

TEST_F(ThirdPersonManagerTest, WithoutSmoothingYawAndPitchSnapInOneFrame) {
    tps->smooth = false;
    tps->yRot = 90.0f;
    tps->xRot = 30.0f;
    engine.step();
    EXPECT_NEAR(body.root->eulerAngles().y, 90.0f, 1e-3f);
    // Angles are read back between 0 and 360, so a pitch of -30 appears as 330.
    EXPECT_NEAR(spine().localEulerAngles().x, 330.0f, 1e-3f);  // the joint turns by -xRot
    EXPECT_NEAR(eyes->eulerAngles().x, 330.0f, 1e-3f);         // the eyes take the pitch ...
    EXPECT_NEAR(eyes->eulerAngles().y, 90.0f, 1e-3f);          // ... and keep their own yaw
}

// Bounds the first frame from both sides: above 1 degree the turn has begun, below 60 it has not
// snapped to 90. The negative xRot also covers the other sign, ending at +20 on the joint.
TEST_F(ThirdPersonManagerTest, SmoothingApproachesTheTargetsOverSeveralFrames) {
    tps->yRot = 90.0f;
    tps->xRot = -20.0f;
    engine.step();
    const float firstYaw = body.root->eulerAngles().y;
    EXPECT_GT(firstYaw, 1.0f);
    EXPECT_LT(firstYaw, 60.0f);
    engine.runFor(2.0);
    EXPECT_NEAR(body.root->eulerAngles().y, 90.0f, 0.1f);
    EXPECT_NEAR(spine().localEulerAngles().x, 20.0f, 0.1f);
}

// With isInactive set, yRot is ignored and the root keeps its yaw of 0, while the pitch of 10
// still reaches the joint as 350.
TEST_F(ThirdPersonManagerTest, ACopysYawIsNotDrivenHere) {
    tps->isInactive = true;
    tps->smooth = false;
    tps->yRot = 45.0f;
    tps->xRot = 10.0f;
    engine.step();
    EXPECT_NEAR(body.root->eulerAngles().y, 0.0f, 1e-3f);
    EXPECT_NEAR(spine().localEulerAngles().x, 350.0f, 1e-3f);  // the pitch still is
}

TEST_F(ThirdPersonManagerTest, ADeadBodyIgnoresInputUntilItIsBornAgain) {
    tps->smooth = false;
    tps->yRot = 30.0f;
    engine.step();
    tps->die();
    EXPECT_TRUE(tps->isDead);
    EXPECT_EQ(body.animator->nextStateInfo().name, "Die");
    // Lets the death animation get under way before the pose and speed are recorded for
    // comparison.
    engine.runFor(0.2);
    const glm::quat bodyPose = body.root->localRotation();
    const float speedX = body.animator->getFloat("MoveSpeedX");
    tps->moveSpeed = {1, 0, 1};
    tps->yRot = 180.0f;
    tps->xRot = 40.0f;
    tps->reload = true;
    engine.runFor(0.5);
    EXPECT_EQ(body.root->localRotation(), bodyPose);
    EXPECT_FLOAT_EQ(body.animator->getFloat("MoveSpeedX"), speedX);
    // A pitch of 40 would read as 360 - 40 = 320 if it were still applied.
    EXPECT_NE(spine().localEulerAngles().x, 320.0f);  // the death pose, not the pitch
    EXPECT_TRUE(tps->reload);                         // not consumed while dead

    // The inputs set during death were kept, not dropped, so the first step after birth applies
    // them: yaw 180 and a sideways speed of 1.
    tps->born();
    EXPECT_FALSE(tps->isDead);
    EXPECT_EQ(body.animator->nextStateInfo().name, "Idle");
    engine.step();
    EXPECT_NEAR(body.root->eulerAngles().y, 180.0f, 1e-3f);
    EXPECT_FLOAT_EQ(body.animator->getFloat("MoveSpeedX"), 1.0f);
}

}  // namespace
}  // namespace zt::test
