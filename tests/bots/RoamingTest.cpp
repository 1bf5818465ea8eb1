// WanderWP and LookAround: where the waypoints come from, the arrival threshold (LookAround while still
// walking), the drawn durations, and the order of the reactions (the later request wins).
#include <gtest/gtest.h>

#include "bots/BotArena.h"
#include "network/bodies/ThirdPersonManager.h"
#include "platform/nav/NavMeshAgent.h"

namespace zt::test {
namespace {

float nearestWaypoint(glm::vec3 p, const std::vector<glm::vec3>& set) {
    float best = 1e9f;
    for (std::size_t i = 1; i < set.size(); ++i)
        best = std::min(best, glm::distance(p, set[i]));
    return best;
}

TEST(Roaming, MainProbabilityPicksTheSetAndChildZeroIsNeverDrawn) {
    BotArena arena;
    AIHuman* bot = arena.spawnBot(0, {0, 0, -5});
    arena.step(2);
    arena.freeze(*bot, {0, 0, -5}, 0.0f);
    const float radius = bot->wanderWP.variationRadius;
    for (float probability : {0.0f, 1.0f}) {
        bot->wanderWP.mainProbability = probability;
        const auto& set = probability == 0.0f ? arena.rareWaypoints : arena.mainWaypoints;
        for (int i = 0; i < 40; ++i) {
            bot->wanderWP.enter();
            const glm::vec3 t = bot->wanderWP.currentTarget();
            EXPECT_LE(nearestWaypoint(t, set), radius + 0.05f) << "p=" << probability;
            EXPECT_GT(glm::distance(t, set[0]), 0.5f) << "child 0 drawn";
            EXPECT_GE(bot->wanderWP.currentSpeedFactor(), bot->wanderWP.minSpeedFactor);
            EXPECT_LE(bot->wanderWP.currentSpeedFactor(), bot->wanderWP.maxSpeedFactor);
        }
    }
}

TEST(Roaming, ArrivalSwitchesToLookAroundWhileStillWalkingAndLookAroundReturnsToWandering) {
    BotArena arena;
    AIHuman* bot = arena.spawnBot(0, {0, 0, -5});
    FSMhuman& fsm = *bot->machine();
    arena.step(2);
    ASSERT_EQ(fsm.current(), &bot->wanderWP);
    const bool arrived = arena.stepUntil([&] { return fsm.current() == &bot->lookAround; }, 30 * 30);
    ASSERT_TRUE(arrived);
    const float remaining = bot->agent->remainingDistance();
    EXPECT_LT(remaining, 2.0f * bot->movingPrecision);
    EXPECT_GT(remaining, bot->movingPrecision) << "still walking when the switch is made";

    // LookAround draws its duration on entry and hands back to WanderWP when it runs out.
    arena.step();
    const float duration = bot->lookAround.drawnDuration();
    EXPECT_GE(duration, bot->lookAround.lookAroundDurationMin);
    EXPECT_LE(duration, bot->lookAround.lookAroundDurationMax);
    ASSERT_TRUE(arena.stepUntil([&] { return fsm.current() == &bot->wanderWP; }, 30 * 10));
    EXPECT_GT(bot->lookAround.elapsed(), duration);
    EXPECT_LT(bot->lookAround.elapsed(), duration + 0.05f);
    // The next visit draws again.
    ASSERT_TRUE(arena.stepUntil([&] { return fsm.current() == &bot->lookAround; }, 30 * 30));
    arena.step();
    EXPECT_NE(bot->lookAround.drawnDuration(), duration);
}

TEST(Roaming, ShotAndSeeingInOneCheckTargetsTheEnemyInSight) {
    BotArena arena;
    AIHuman* bot = arena.spawnBot(0, {0, 0, -5});
    Character* shooter = arena.spawnDummy(1, {0, -30, -15});  // hidden too
    Character* seen = arena.spawnDummy(1, {0, -30, 0});       // under the floor, out of sight
    FSMhuman& fsm = *bot->machine();
    ASSERT_TRUE(arena.waitUntilMortal(*bot));
    ASSERT_TRUE(fsm.current() == &bot->wanderWP || fsm.current() == &bot->lookAround);
    // The enemy steps out 8 m in front of the bot's eyes in the frame the shot lands.
    const GameObject* eyes = bot->eyes();
    glm::vec3 front = eyes->position() + eyes->forward() * 8.0f;
    seen->gameObject()->position({front.x, 0, front.z});
    bot->getDamage(10, shooter);
    arena.step();
    EXPECT_EQ(fsm.current(), &bot->attack);
    EXPECT_EQ(fsm.targetToAttack.getCharacter(), seen);
}

TEST(Roaming, ShotWhileRoamingChasesTheShooterAimedAtItsHead) {
    BotArena arena;
    AIHuman* bot = arena.spawnBot(0, {0, 0, -5});
    Character* shooter = arena.spawnDummy(1, {0, -30, -15});  // out of sight under the floor
    FSMhuman& fsm = *bot->machine();
    ASSERT_TRUE(arena.waitUntilMortal(*bot));
    ASSERT_FALSE(bot->actions->anySpotted());
    bot->getDamage(10, shooter);
    arena.step();
    EXPECT_EQ(fsm.current(), &bot->chase);
    EXPECT_EQ(fsm.targetToAttack.getCharacter(), shooter);
    EXPECT_EQ(fsm.targetToAttack.getBestSpot(), shooter->spotPoints->child(0));
    EXPECT_EQ(fsm.targetToAttack.getDistance(), 0.0f);
}

}  // namespace
}  // namespace zt::test
