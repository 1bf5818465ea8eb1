// The bot as a fighter: the first birth's timing, the state machine's stop and restart, damage with
// immortality, the under-fire flag that lasts until the end of the frame, a lethal hit that stops the
// machine before the match hears of the death, and the walking animation's input.
#include <gtest/gtest.h>

#include "bots/BotArena.h"
#include "match/HealthManager.h"
#include "network/bodies/ThirdPersonManager.h"
#include "platform/nav/NavMeshAgent.h"
#include "weapons/Weapon.h"

namespace zt::test {
namespace {

using Stage = FiniteState::Stage;

TEST(BotCharacter, FirstBirthRunsNoStateOnItsFirstFrameAndPicksAWaypointOnTheSecond) {
    BotArena arena;
    AIHuman* bot = arena.spawnBot(0, {0, 0, -5});
    FSMhuman& fsm = *bot->machine();
    EXPECT_EQ(fsm.current(), &bot->wanderWP);
    EXPECT_FLOAT_EQ(bot->movingPrecision, 2.5f * bot->agent->radius()) << "computed at creation";

    arena.step();  // first enable: a gun, the birth (WanderWP asked to leave toward itself), one frame tick
    ASSERT_NE(bot->weapon(), nullptr);
    EXPECT_EQ(bot->weapon()->currentAmmo(), 30);
    EXPECT_EQ(fsm.current(), &bot->wanderWP);
    EXPECT_EQ(bot->wanderWP.currentStage(), Stage::ENTER) << "the exit was completed, nothing entered";
    EXPECT_EQ(bot->wanderWP.currentTarget(), glm::vec3(0));
    EXPECT_FALSE(bot->agent->hasPath());

    arena.step();
    EXPECT_NE(bot->wanderWP.currentTarget(), glm::vec3(0)) << "entered and a waypoint drawn";
    EXPECT_TRUE(bot->agent->hasPath());
    EXPECT_EQ(bot->wanderWP.currentStage(), Stage::UPDATE);
}

TEST(BotCharacter, StoppedMachineIgnoresBothTicksAndPlayRestartsWanderingWithAFreshLeg) {
    BotArena arena;
    AIHuman* bot = arena.spawnBot(0, {0, 0, -5});
    arena.step(10);
    FSMhuman& fsm = *bot->machine();
    fsm.stop();
    FiniteState* state = fsm.current();
    const Stage stage = state->currentStage();
    const glm::vec3 position = bot->gameObject()->position();
    arena.step(10);
    EXPECT_EQ(fsm.current(), state);
    EXPECT_EQ(state->currentStage(), stage);
    EXPECT_EQ(bot->gameObject()->position(), position) << "no physics work either";

    // Back to WanderWP: an exit now, a fresh entry (and destination) on the frame after the next.
    arena.freeze(*bot, position, 0.0f);
    fsm.play();
    arena.step();
    EXPECT_EQ(fsm.current(), &bot->wanderWP);
    const glm::vec3 before = bot->wanderWP.currentTarget();
    arena.step();
    EXPECT_NE(bot->wanderWP.currentTarget(), before);
}

TEST(BotCharacter, DamageIsIgnoredWhileImmortalAndMarksTheLaterShooterUntilTheEndOfTheFrame) {
    BotArena arena;
    AIHuman* bot = arena.spawnBot(0, {0, 0, -5});
    Character* first = arena.spawnDummy(1, {10, 0, 10});
    Character* second = arena.spawnDummy(1, {-10, 0, 10});
    arena.step();
    HealthManager& health = *bot->healthManager;
    ASSERT_TRUE(bot->isImmortal);
    bot->getDamage(100, first);
    EXPECT_EQ(health.health(), 500);
    EXPECT_FALSE(bot->underShot()) << "unaware of a hit in its first 2 seconds";
    EXPECT_FALSE(bot->underShotCharacter.wasSet());

    ASSERT_TRUE(arena.waitUntilMortal(*bot));
    ASSERT_FALSE(bot->isImmortal);
    bot->getDamage(100, first);
    bot->getDamage(50, second);
    EXPECT_EQ(health.health(), 350);
    EXPECT_TRUE(bot->underShot());
    EXPECT_EQ(bot->underShotCharacter, second);
    arena.step();
    EXPECT_FALSE(bot->underShot()) << "cleared at the end of the frame";
    EXPECT_EQ(bot->underShotCharacter, second);
}

TEST(BotCharacter, ExactlyLethalHitStopsTheMachineBeforeTheMatchIsTold) {
    BotArena arena;
    AIHuman* bot = arena.spawnBot(0, {0, 0, -5});
    Character* shooter = arena.spawnDummy(1, {10, 0, 10});
    ASSERT_TRUE(arena.waitUntilMortal(*bot));
    bot->healthManager->health(120);
    bot->getDamage(120, shooter);
    EXPECT_TRUE(bot->isDead);
    ASSERT_EQ(arena.master->deaths.size(), 1u);
    EXPECT_TRUE(arena.master->deaths[0].machineStopped);
    EXPECT_EQ(arena.master->deaths[0].shooter, shooter);
    EXPECT_TRUE(bot->underShot()) << "set also after a lethal hit";
    EXPECT_FALSE(bot->agent->enabled());
    EXPECT_FALSE(bot->isShooting);

    // Dead: further damage changes nothing; the machine stays put.
    bot->getDamage(50, shooter);
    EXPECT_EQ(arena.master->deaths.size(), 1u);
    const glm::vec3 position = bot->gameObject()->position();
    arena.step(10);
    EXPECT_EQ(bot->gameObject()->position(), position);

    bot->born();
    EXPECT_FALSE(bot->isDead);
    EXPECT_EQ(bot->healthManager->health(), 500);
    EXPECT_TRUE(bot->agent->enabled());
    EXPECT_FALSE(bot->machine()->stopped());
}

TEST(BotCharacter, WalkingAnimationInputIsZeroStandingAndTheSpeedFactorWalking) {
    BotArena arena;
    AIHuman* bot = arena.spawnBot(0, {0, 0, -5});
    arena.step(2);
    bot->updateAnimation();
    EXPECT_LT(glm::length(bot->tpsManager->moveSpeed), 1e-3f);
    // Walk a leg on level ground and compare mid-leg.
    arena.step(25);
    if (bot->machine()->current() == &bot->wanderWP && bot->agent->remainingDistance() > 3.0f) {
        const float factor = bot->wanderWP.currentSpeedFactor();
        EXPECT_NEAR(glm::length(bot->tpsManager->moveSpeed), factor, 0.05f);
        EXPECT_GT(bot->tpsManager->moveSpeed.z, 0.5f * factor) << "mostly forward in the bot's own axes";
    } else {
        ADD_FAILURE() << "the bot was expected to be mid-leg";
    }
}

}  // namespace
}  // namespace zt::test
