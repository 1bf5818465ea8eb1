// The bot's actions: the two angle steps, looking around and forward, firing only on a living enemy,
// and the movement command (stuck to the ground at -10, falling at twice the world's gravity).
#include <gtest/gtest.h>

#include "bots/AIActions.h"
#include "bots/BotArena.h"
#include "network/bodies/ThirdPersonManager.h"
#include "platform/core/Time.h"
#include "platform/nav/NavMeshAgent.h"
#include "weapons/Weapon.h"

namespace zt::test {
namespace {

TEST(AngleSteps, StepTowardAngleTakesTheShortWayAndLandsExactly) {
    struct Case {
        float current, target, step, expected;
    };
    const Case cases[] = {
        {10, 30, 5, 15},       // plain step
        {10, 12, 5, 12},       // closer than a step: the target itself
        {350, 10, 5, 355},     // across 0 the short way, not wrapped
        {359.5f, 0, 5, 0},     // 0.5 away: exactly the target
        {10, 350, 5, 5},       // the short way down
        {0, 180, 5, 5},        // half a turn: either way, but a full step
        {-170, 170, 5, -175},  // headings outside 0..360 stay as they are
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(AIActions::stepTowardAngle(c.current, c.target, c.step), c.expected)
            << c.current << " -> " << c.target;
    EXPECT_FLOAT_EQ(AIActions::stepToward(10, 0, 4), 6);
    EXPECT_FLOAT_EQ(AIActions::stepToward(3, 0, 4), 0);
    EXPECT_FLOAT_EQ(AIActions::stepToward(-3, 0, 4), 0);
}

class ActionsTest : public ::testing::Test {
  protected:
    BotArena arena;
    AIHuman* bot = nullptr;
    void SetUp() override {
        bot = arena.spawnBot(0, {0, 0, 0});
        arena.step(2);
        arena.freeze(*bot, {0, 0, 0}, 0.0f);
        arena.step(20);
    }
    ThirdPersonManager& tps() { return *bot->tpsManager; }
};

TEST_F(ActionsTest, LookAroundFinishesTurningToZeroThenDrawsANewHeading) {
    tps().yRot = 359.5f;
    bot->actions->currentLookAroundAngle(0.0f);
    bot->actions->lookAround(2.0f);
    EXPECT_EQ(tps().yRot, 0.0f) << "the plain difference 359.5 exceeds 3: keep turning, and land on 0";
    EXPECT_EQ(bot->actions->currentLookAroundAngle(), 0.0f);
    // Now within 3 degrees: a new whole-degree heading is drawn and the heading itself stays.
    int draws = 0;
    for (int i = 0; i < 5 && bot->actions->currentLookAroundAngle() == 0.0f; ++i, ++draws)
        bot->actions->lookAround(2.0f);
    EXPECT_NE(bot->actions->currentLookAroundAngle(), 0.0f);
    const float drawn = bot->actions->currentLookAroundAngle();
    EXPECT_EQ(drawn, std::floor(drawn));
    EXPECT_GE(drawn, 0.0f);
    EXPECT_LE(drawn, 359.0f);
    EXPECT_EQ(tps().yRot, 0.0f);
}

TEST_F(ActionsTest, LookForwardWithoutAPathLevelsTheAimAndTurnsToHeadingZero) {
    bot->agent->resetPath();
    tps().yRot = 40.0f;
    tps().xRot = 10.0f;
    const float dt = Time::current().deltaTime();
    bot->actions->lookForward();
    EXPECT_FLOAT_EQ(tps().xRot, 10.0f - bot->rotationSpeedX * dt);
    EXPECT_FLOAT_EQ(tps().yRot, 40.0f - bot->rotationSpeedY * dt);
    for (int i = 0; i < 30; ++i)
        bot->actions->lookForward();
    EXPECT_EQ(tps().yRot, 0.0f);
    EXPECT_EQ(tps().xRot, 0.0f);
}

TEST_F(ActionsTest, LookAtPointTurnsHeadingAndPitchTowardThePoint) {
    const glm::vec3 eyes = bot->eyes()->position();
    // Up and to the right: heading 45, pitch up.
    const glm::vec3 point = eyes + glm::vec3(5, 2, 5);
    for (int i = 0; i < 60; ++i)
        bot->actions->lookAtPoint(point, false);
    EXPECT_NEAR(tps().yRot, 45.0f, 1e-3f);
    EXPECT_GT(tps().xRot, 0.0f);
    // Heading only.
    tps().xRot = 0.0f;
    bot->actions->lookAtPoint(eyes + glm::vec3(-5, 0, 0), true);
    EXPECT_EQ(tps().xRot, 0.0f);
    EXPECT_NE(tps().yRot, 45.0f);
}

TEST_F(ActionsTest, AutoShotFiresOnlyAtALivingEnemyOnTheLineOfFire) {
    Weapon* gun = bot->weapon();
    ASSERT_NE(gun, nullptr);
    const int full = gun->currentAmmo();
    ASSERT_EQ(full, 30);

    Character* mate = arena.spawnDummy(0, {0, 0, 6});
    arena.step(5);  // the gun's fire timer runs up
    bot->actions->autoShot();
    EXPECT_FALSE(bot->isShooting) << "team-mate on the line of fire";
    EXPECT_EQ(gun->currentAmmo(), full);

    mate->gameObject()->position({8, 0, 0});
    Character* enemy = arena.spawnDummy(1, {0, 0, 6});
    arena.step();  // born
    enemy->isDead = true;
    bot->actions->autoShot();
    EXPECT_FALSE(bot->isShooting) << "dead enemy on the line of fire";
    EXPECT_EQ(gun->currentAmmo(), full);

    enemy->isDead = false;
    bot->actions->autoShot();
    EXPECT_TRUE(bot->isShooting);
    EXPECT_EQ(gun->currentAmmo(), full - 1);
    // Right away again: the fire rate lets nothing go off, but the bot still counts as shooting.
    bot->actions->autoShot();
    EXPECT_TRUE(bot->isShooting);
    EXPECT_EQ(gun->currentAmmo(), full - 1);
    EXPECT_EQ(gun->spreadMultiplier, 0.0f) << "a standing bot does not spread its shots";

    gun->currentAmmo(0);
    bot->actions->autoShot();
    EXPECT_FALSE(bot->isShooting);
    EXPECT_TRUE(tps().reload) << "an empty magazine asks for the reload instead";
}

TEST_F(ActionsTest, GroundedCommandSticksToTheFloorAndAFallAcceleratesAtTwiceGravity) {
    bot->machine()->play();  // walking again
    arena.step(10);
    EXPECT_EQ(bot->moveDir.y, -10.0f);

    // Lifted into the air and left to fall while standing still in an attack-like stop.
    arena.freeze(*bot, {0, 6, 0}, 0.0f);
    bot->moveDir = glm::vec3(0);
    const float dt = Time::current().fixedDeltaTime();
    bot->actions->movePlayer(0.0f);  // the last move was on the ground: stuck to it
    bot->actions->movePlayer(0.0f);
    const float first = bot->moveDir.y;
    bot->actions->movePlayer(0.0f);
    EXPECT_NEAR(bot->moveDir.y - first, -9.81f * 2.0f * dt, 1e-4f);
}

}  // namespace
}  // namespace zt::test
