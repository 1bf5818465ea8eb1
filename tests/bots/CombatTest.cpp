// Attack and Chase: the look point's growth and its reset near the aim point, the end of an attack
// when the target dies, Chase's reload rule, its arrival, and a hit that restarts the chase toward the
// shooter even with an enemy in attack distance.
#include <gtest/gtest.h>

#include <cmath>

#include "bots/BotArena.h"
#include "network/bodies/ThirdPersonManager.h"
#include "platform/core/GameObject.h"
#include "platform/nav/NavMeshAgent.h"
#include "weapons/Weapon.h"

namespace zt::test {
namespace {

using Stage = FiniteState::Stage;

/// Sends a running bot into `state` with `target` as its target record (the switch happens on the next
/// frame tick, the entry on the one after).
void sendInto(AIHuman& bot, FiniteState& state, Character& target) {
    FSMhuman& fsm = *bot.machine();
    fsm.play();
    fsm.targetToAttack = SpottedCharacters(&target, target.spotPoints->child(0), 0.0f);
    fsm.current()->changeState(&state);  // the later request wins over play's WanderWP
}

class CombatTest : public ::testing::Test {
  protected:
    BotArena arena;
    AIHuman* bot = nullptr;
    void setUpBot(const BotTuning& tuning = {}) {
        bot = arena.spawnBot(0, {0, 0, -10}, 0.0f, tuning);
        ASSERT_TRUE(arena.waitUntilMortal(*bot));
        arena.freeze(*bot, {0, 0, -10}, 0.0f);
        arena.step(10);
    }
};

TEST_F(CombatTest, LookPointSpeedGrowsByEPerSecondWhileFarFromTheAimPoint) {
    BotTuning slow;
    slow.attackReactivityFactor = 0.1f;
    slow.attackMinReactivity = 0.05f;
    setUpBot(slow);
    Character* enemy = arena.spawnDummy(1, {0, 0, 10});  // 20 m ahead
    sendInto(*bot, bot->attack, *enemy);
    arena.step(2);
    ASSERT_EQ(bot->machine()->current(), &bot->attack);
    ASSERT_EQ(bot->attack.currentStage(), Stage::UPDATE);
    EXPECT_FLOAT_EQ(bot->attack.lookPointSpeed(), 0.1f) << "the first frame moves at reactivityFactor";
    arena.step(30);  // one second later
    ASSERT_EQ(bot->machine()->current(), &bot->attack);
    EXPECT_NEAR(bot->attack.lookPointSpeed(), 0.1f * std::exp(1.0f), 1e-4f);
    EXPECT_GT(glm::distance(bot->attack.lookPoint(), bot->attack.aimPoint()->position()), 1.0f);
    EXPECT_NEAR(bot->gameObject()->position().z, -10.0f, 0.02f) << "an attacking bot does not walk";
}

TEST_F(CombatTest, LookPointNearTheAimPointMovesOnAtAboutMinReactivity) {
    BotTuning quick;
    quick.attackReactivityFactor = 30.0f;
    quick.attackMinReactivity = 1.0f;
    setUpBot(quick);
    Character* enemy = arena.spawnDummy(1, {0, 0, 10});
    sendInto(*bot, bot->attack, *enemy);
    arena.step(2);
    ASSERT_TRUE(arena.stepUntil(
        [&] { return glm::distance(bot->attack.lookPoint(), bot->attack.aimPoint()->position()) < 1.0f; },
        60));
    arena.step(2);
    for (int i = 0; i < 10; ++i) {
        arena.step();
        ASSERT_EQ(bot->machine()->current(), &bot->attack);
        EXPECT_GE(bot->attack.lookPointSpeed(), 1.0f - 1e-4f);
        EXPECT_LE(bot->attack.lookPointSpeed(), std::exp(2.0f / 30.0f) + 1e-4f);
    }
    EXPECT_TRUE(bot->isShooting) << "the line of fire rests on the enemy";
}

TEST_F(CombatTest, TargetDeathEndsTheAttackEvenWithOtherEnemiesInSight) {
    setUpBot();
    Character* target = arena.spawnDummy(1, {-2, 0, 5});
    Character* other = arena.spawnDummy(1, {2, 0, 5});
    sendInto(*bot, bot->attack, *target);
    arena.step(5);
    ASSERT_EQ(bot->machine()->current(), &bot->attack);
    target->isDead = true;
    arena.step();
    EXPECT_EQ(bot->machine()->current(), &bot->wanderWP);
    EXPECT_FALSE(bot->isShooting) << "leaving an attack clears the flag";
    // The next roaming check takes the other one.
    arena.step();
    EXPECT_EQ(bot->machine()->targetToAttack.getCharacter(), other);
}

TEST_F(CombatTest, ChaseEntryReloadsOnlyAnEmptyMagazine) {
    setUpBot();
    Character* enemy = arena.spawnDummy(1, {0, -30, 10});
    Weapon& gun = *bot->weapon();
    bot->machine()->targetToAttack = SpottedCharacters(enemy, enemy->spotPoints->child(0), 0.0f);

    gun.currentAmmo(5);  // below 30 / 5 = 6, not empty: the request does nothing
    bot->isShooting = false;
    bot->chase.enter();
    EXPECT_FALSE(bot->tpsManager->reload);
    arena.step(60);
    EXPECT_EQ(gun.currentAmmo(), 5);

    gun.currentAmmo(0);
    bot->chase.enter();
    EXPECT_TRUE(bot->tpsManager->reload);
    arena.step(60);  // the reload animation refills the magazine
    EXPECT_EQ(gun.currentAmmo(), 30);
}

TEST_F(CombatTest, ChaseToAVanishedTargetWalksOnToTheDestinationAndEndsWithinItsThreshold) {
    setUpBot();
    bot->gameObject()->setPositionAndRotation({0, 0, -10}, angleAxis(180.0f, kUp));
    bot->tpsManager->yRot = 180.0f;
    arena.step(10);
    Character* enemy = arena.spawnDummy(1, {6, 0, 2});
    sendInto(*bot, bot->chase, *enemy);
    arena.step(2);
    ASSERT_EQ(bot->machine()->current(), &bot->chase);
    const glm::vec3 destination = bot->chase.destination();
    EXPECT_EQ(destination, glm::vec3(6, 0, 2));
    GameObject::destroy(enemy->gameObject());  // left the match: the record's fighter no longer exists
    float lastRemaining = 0;
    ASSERT_TRUE(arena.stepUntil(
        [&] {
            if (bot->machine()->current() != &bot->chase) return true;
            lastRemaining = bot->agent->remainingDistance();
            return false;
        },
        30 * 15));
    EXPECT_EQ(bot->machine()->current(), &bot->wanderWP);
    EXPECT_LT(bot->agent->remainingDistance(), 1.1f * bot->movingPrecision);
    EXPECT_LT(glm::distance(bot->gameObject()->position(), destination), 1.1f * bot->movingPrecision + 0.2f);
    (void)lastRemaining;
}

TEST_F(CombatTest, ChaseEntryLeavesAtOnceWhenTheTargetIsGone) {
    setUpBot();
    Character* enemy = arena.spawnDummy(1, {0, -30, 10});
    sendInto(*bot, bot->chase, *enemy);
    GameObject::destroy(enemy->gameObject());
    arena.step();  // the switch to Chase
    ASSERT_EQ(bot->machine()->current(), &bot->chase);
    arena.step();  // Chase's entry leaves at once: WanderWP is current, not yet entered
    EXPECT_EQ(bot->machine()->current(), &bot->wanderWP);
    EXPECT_EQ(bot->wanderWP.currentStage(), Stage::ENTER);
}

TEST_F(CombatTest, HitWhileChasingRestartsTheChaseTowardTheShooterEvenWithAnEnemyInReach) {
    setUpBot();
    Character* chased = arena.spawnDummy(1, {0, -30, 15});
    Character* shooter = arena.spawnDummy(1, {5, -30, -15});
    Character* inSight = arena.spawnDummy(1, {0, -30, 0});
    sendInto(*bot, bot->chase, *chased);
    arena.step(3);
    ASSERT_EQ(bot->machine()->current(), &bot->chase);
    const GameObject* eyes = bot->eyes();
    const glm::vec3 front = eyes->position() + eyes->forward() * 6.0f;
    inSight->gameObject()->position({front.x, 0, front.z});
    shooter->gameObject()->position({5, 0, -18});
    bot->getDamage(10, shooter);
    arena.step();
    EXPECT_EQ(bot->machine()->current(), &bot->chase);
    EXPECT_EQ(bot->chase.currentStage(), Stage::ENTER) << "restarting";
    EXPECT_EQ(bot->machine()->targetToAttack.getCharacter(), shooter);
    arena.step();
    EXPECT_EQ(bot->chase.destination(), glm::vec3(5, 0, -18));
}

}  // namespace
}  // namespace zt::test
