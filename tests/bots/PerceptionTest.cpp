// What a bot sees: strictly inside its view angle, in line of sight to the collider on the enemy's own
// object, first visible aim point as best spot, nearest first. The fast queries the condition checks
// use must answer exactly as the full list does.
#include <gtest/gtest.h>

#include <cmath>

#include "bots/AIActions.h"
#include "bots/BotArena.h"
#include "network/bodies/ThirdPersonManager.h"
#include "platform/core/MathUtil.h"

namespace zt::test {
namespace {

class PerceptionTest : public ::testing::Test {
  protected:
    BotArena arena;
    AIHuman* bot = nullptr;

    void SetUp() override {
        bot = arena.spawnBot(0, {0, 0, 0});
        arena.step(2);
        arena.freeze(*bot, {0, 0, 0}, 0.0f);
        arena.step(20);  // the body settles facing +z, level
    }
    glm::vec3 eyes() const { return bot->eyes()->position(); }

    void expectFastQueriesAgree() {
        const std::vector<SpottedCharacters> all = bot->actions->spotCharacters();
        const std::optional<SpottedCharacters> nearest = bot->actions->spotNearest();
        ASSERT_EQ(nearest.has_value(), !all.empty());
        EXPECT_EQ(bot->actions->anySpotted(), !all.empty());
        if (nearest) {
            EXPECT_EQ(nearest->getCharacter(), all.front().getCharacter());
            EXPECT_EQ(nearest->getBestSpot(), all.front().getBestSpot());
            EXPECT_EQ(nearest->getDistance(), all.front().getDistance());
        }
    }
};

TEST_F(PerceptionTest, ViewAngleTestIsStrict) {
    // An enemy with a single aim point off to the side.
    Character* enemy = arena.spawnDummy(1, {6, 0, 8});
    GameObject* points = enemy->spotPoints.get();
    GameObject::destroy(points->child(2));
    GameObject::destroy(points->child(1));
    arena.step();
    ASSERT_EQ(points->childCount(), 1u);
    const float angle = angleBetween(bot->eyes()->forward(), points->child(0)->position() - eyes());
    ASSERT_GT(angle, 20.0f);

    bot->seeAngle = angle;
    EXPECT_TRUE(bot->actions->spotCharacters().empty()) << "exactly at the view angle is not seen";
    expectFastQueriesAgree();
    bot->seeAngle = std::nextafter(angle, 180.0f);
    ASSERT_EQ(bot->actions->spotCharacters().size(), 1u);
    expectFastQueriesAgree();
}

TEST_F(PerceptionTest, TeamMateOrWallInBetweenHidesTheEnemy) {
    Character* enemy = arena.spawnDummy(1, {0, 0, 12});
    Character* mate = arena.spawnDummy(0, {0, 0, 6});
    arena.step();
    EXPECT_TRUE(bot->actions->spotCharacters().empty()) << "behind a team-mate";
    expectFastQueriesAgree();

    mate->gameObject()->position({5, 0, 6});
    arena.step();
    auto seen = bot->actions->spotCharacters();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].getCharacter(), enemy);
    EXPECT_EQ(seen[0].getBestSpot(), enemy->spotPoints->child(0)) << "head first";

    arena.addBox({0, 1.5f, 9}, {3, 3, 0.3f});
    arena.step();
    EXPECT_TRUE(bot->actions->spotCharacters().empty()) << "behind a wall";
    expectFastQueriesAgree();
}

TEST_F(PerceptionTest, FirstVisibleAimPointInChildOrderIsTheBestSpot) {
    Character* enemy = arena.spawnDummy(1, {0, 0, 10});
    // A thin beam just in front of the enemy at head height: the ray to the head hits it, the rays to
    // the chest and the hips pass below.
    arena.addBox({0, 1.7f, 9.3f}, {2, 0.4f, 0.1f});
    arena.step();
    auto seen = bot->actions->spotCharacters();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].getBestSpot(), enemy->spotPoints->child(1));
    EXPECT_FLOAT_EQ(seen[0].getDistance(), glm::distance(eyes(), enemy->spotPoints->child(1)->position()));
    expectFastQueriesAgree();
}

TEST_F(PerceptionTest, NearestComesFirstAndDeadOrFriendlyFightersAreSkipped) {
    Character* far = arena.spawnDummy(1, {-3, 0, 14});
    Character* near = arena.spawnDummy(1, {3, 0, 6});
    Character* mate = arena.spawnDummy(0, {0, 0, 9});
    arena.step();
    auto seen = bot->actions->spotCharacters();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].getCharacter(), near);
    EXPECT_EQ(seen[1].getCharacter(), far);
    EXPECT_LT(seen[0].getDistance(), seen[1].getDistance());
    expectFastQueriesAgree();

    near->isDead = true;
    seen = bot->actions->spotCharacters();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].getCharacter(), far);
    expectFastQueriesAgree();
    (void)mate;
}

TEST_F(PerceptionTest, FastQueriesMatchTheFullListOverManyScatteredScenes) {
    // Enemies and team-mates scattered at random, the bot turned at random: the nearest entry and the
    // emptiness of the list must come out the same every time, ties included.
    Random random(99);
    std::vector<Character*> fighters;
    for (int i = 0; i < 8; ++i)
        fighters.push_back(arena.spawnDummy(i % 3 == 0 ? 0 : 1, {0, 0, 30}));
    arena.addBox({4, 1, 4}, {2, 2, 2});
    arena.addBox({-5, 1, 7}, {1, 2, 4});
    for (int scene = 0; scene < 60; ++scene) {
        for (Character* f : fighters) {
            const glm::vec2 p = random.insideUnitCircle() * 18.0f;
            f->gameObject()->position({p.x, 0, p.y});
        }
        // Two enemies at mirrored places are equally near: the list's order decides.
        if (scene % 5 == 0) {
            fighters[1]->gameObject()->position({-4, 0, 8});
            fighters[2]->gameObject()->position({4, 0, 8});
        }
        arena.freeze(*bot, {0, 0, 0}, scene % 5 == 0 ? 0.0f : random.range(0.0f, 360.0f));
        arena.step(8);
        expectFastQueriesAgree();
    }
}

}  // namespace
}  // namespace zt::test
