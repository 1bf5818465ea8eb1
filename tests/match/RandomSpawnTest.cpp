// UtilityFun::randomSpawn: random draws with replacement, a capsule test per draw against every
// collider, at most 2n + 1 draws, and the zero vector when nothing was free.
#include <gtest/gtest.h>

#include "match/UtilityFun.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"

namespace zt {
namespace {

class RandomSpawnTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Floor top at y = 0; spawn points stand 1 m above it, as the maps have them.
        GameObject* floor = GameObject::create("floor");
        floor->position({0, -0.5f, 0});
        floor->addComponent<BoxCollider>(glm::vec3(100, 1, 100));
    }
    static void block(glm::vec3 at) {
        GameObject* o = GameObject::create("blocker");
        o->position(at + glm::vec3(0, 1, 0));
        o->addComponent<BoxCollider>(glm::vec3(1));
    }
    /// How many indices in [0, n) were drawn since `before`: replays draws on copies of the random
    /// source until one is in the same state as the global one.
    static int drawsSince(const Random& before, int n) {
        Random now = Random::global();
        const uint32_t next = now.nextU32();
        for (int k = 0; k < 100; ++k) {
            Random replay = before;
            for (int i = 0; i < k; ++i)
                replay.range(0, n);
            if (replay.nextU32() == next) return k;
        }
        return -1;
    }
    Engine engine{{.headless = true, .seed = 7, .memoryPrefs = true}};
    PhysicsWorld& physics = engine.addSubsystem<PhysicsWorld>();
};

TEST_F(RandomSpawnTest, ABlockedSinglePointIsTestedThreeTimesAndGivesZero) {
    const glm::vec3 p{5, 1, 5};
    block(p);
    const Random before = Random::global();
    EXPECT_EQ(UtilityFun::randomSpawn({p}, 0.4f, 1.8f), glm::vec3(0));
    EXPECT_EQ(drawsSince(before, 1), 3);
}

TEST_F(RandomSpawnTest, AllBlockedStopsAfterTwoNPlusOneDraws) {
    const std::vector<glm::vec3> points = {{5, 1, 5}, {-5, 1, 5}, {5, 1, -5}};
    for (glm::vec3 p : points)
        block(p);
    const Random before = Random::global();
    EXPECT_EQ(UtilityFun::randomSpawn(points, 0.4f, 1.8f), glm::vec3(0));
    EXPECT_EQ(drawsSince(before, 3), 7);
}

TEST_F(RandomSpawnTest, TheFirstFreePointDrawnIsReturnedAtOnce) {
    std::vector<glm::vec3> points;
    for (int i = 0; i < 6; ++i)
        points.push_back({-10.0f + 4 * i, 1, 8});
    const std::size_t freeIndex = 4;
    for (std::size_t i = 0; i < points.size(); ++i)
        if (i != freeIndex) block(points[i]);
    // Predict the draws with a copy of the random source: the answer comes on the first draw of index 4.
    Random predict = Random::global();
    int expectedDraws = 0;
    while (true) {
        ++expectedDraws;
        if (static_cast<std::size_t>(predict.range(0, 6)) == freeIndex) break;
    }
    ASSERT_LE(expectedDraws, 13) << "the seed must find the free point within 2n + 1 draws";
    const Random before = Random::global();
    EXPECT_EQ(UtilityFun::randomSpawn(points, 0.4f, 1.8f), points[freeIndex]);
    EXPECT_EQ(drawsSince(before, 6), expectedDraws);
}

TEST_F(RandomSpawnTest, TheCapsuleStandsOnThePointWithTheGivenSize) {
    // A ceiling 2 m above the point: a 1.8 m capsule fits under it, a 2.1 m one does not.
    const glm::vec3 p{0, 1, -8};
    GameObject* ceiling = GameObject::create("ceiling");
    ceiling->position(p + glm::vec3(0, 2.5f, 0));
    ceiling->addComponent<BoxCollider>(glm::vec3(4, 1, 4));
    EXPECT_EQ(UtilityFun::randomSpawn({p}, 0.4f, 1.8f), p);
    EXPECT_EQ(UtilityFun::randomSpawn({p}, 0.4f, 2.1f), glm::vec3(0));
    // A wall 0.5 m to the side: a 0.4 m radius fits, 0.6 m does not.
    GameObject* wall = GameObject::create("wall");
    wall->position(p + glm::vec3(1.0f, 1, 0));
    wall->addComponent<BoxCollider>(glm::vec3(1, 2, 4));
    EXPECT_EQ(UtilityFun::randomSpawn({p}, 0.4f, 1.8f), p);
    EXPECT_EQ(UtilityFun::randomSpawn({p}, 0.6f, 1.8f), glm::vec3(0));
    // With radius and height 0.1 the capsule reaches 0.1 m below the point: a point on the floor is taken.
    EXPECT_EQ(UtilityFun::randomSpawn({{20, 0, 20}}, 0.1f, 0.1f), glm::vec3(0));
    EXPECT_EQ(UtilityFun::randomSpawn({{20, 0.15f, 20}}, 0.1f, 0.1f), glm::vec3(20, 0.15f, 20));
}

TEST_F(RandomSpawnTest, TriggersAndEveryLayerCount) {
    const glm::vec3 p{12, 1, 12};
    GameObject* zone = GameObject::create("zone");
    zone->layer(2);  // "Ignore Raycast": still in the way of a spawn
    zone->position(p + glm::vec3(0, 1, 0));
    zone->addComponent<BoxCollider>(glm::vec3(1))->isTrigger(true);
    EXPECT_EQ(UtilityFun::randomSpawn({p}, 0.4f, 1.8f), glm::vec3(0));
}

}  // namespace
}  // namespace zt
