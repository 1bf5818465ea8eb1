// The two arenas as scenes: their objects, their navigation meshes (built, then read from the cache),
// spawn points and waypoints on the mesh and reachable, the open origin, and a bot-style walker
// crossing each map with the mover steered by the agent.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "match/ArenaBlock.h"
#include "match/ArenaScene.h"
#include "match/MapInfo.h"
#include "match/UtilityFun.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavMeshSurface.h"
#include "platform/nav/Navigation.h"
#include "platform/physics/CharacterMover.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace zt {
namespace {

/// Walks like a bot: the mover is moved by the agent's desired velocity each physics step, and the
/// agent follows the body.
class Walker : public Component {
  public:
    float speed = 4.0f;
    float precision = 1.25f;
    glm::vec3 moveDir{0};

  protected:
    void onPhysicsStep() override {
        auto* agent = getComponent<NavMeshAgent>();
        auto* mover = getComponent<CharacterMover>();
        const float dt = Time::current().fixedDeltaTime();
        glm::vec3 v = agent->desiredVelocity();
        if (glm::length(v) > 0) v = glm::normalize(v);
        moveDir.x = v.x * speed;
        moveDir.z = v.z * speed;
        if (mover->isGrounded())
            moveDir.y = -10;
        else
            moveDir += Physics::gravity() * 2.0f * dt;
        if (agent->remainingDistance() > precision) {
            mover->move(moveDir * dt);
            agent->isStopped(false);
        } else {
            mover->move(glm::vec3(0));
            agent->isStopped(true);
        }
        if (agent->nextPosition() != gameObject()->position()) agent->nextPosition(gameObject()->position());
        agent->velocity(mover->velocity());
    }
};

class ArenaSceneTest : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override {
        engine.addSubsystem<PhysicsWorld>();
        registerArenaScenes(engine.world());
    }
    test::TempDirInEnv cache{"ZINTAR_CACHE_DIR", "arena-test"};
    Engine engine{{.headless = true, .seed = 7, .memoryPrefs = true}};
};

TEST_P(ArenaSceneTest, LoadsWithItsObjectsAndNavigationMesh) {
    const int index = GetParam();
    engine.world().loadSceneNow(index);
    const Result<ArenaData> loaded = loadArenaFile(arenaFile(index));
    ASSERT_TRUE(loaded) << loaded.error();
    const ArenaData& data = loaded.value();

    MapInfo* info = World::findObjectOfType<MapInfo>();
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(info->mapSpawnPoints.size(), 2u);
    for (const auto& team : info->mapSpawnPoints) {
        ASSERT_TRUE(team);
        EXPECT_GE(team->childCount(), 5u);
    }
    ASSERT_TRUE(info->mainWP && info->rareWP && info->mapCamera);
    EXPECT_GE(info->mainWP->childCount(), 2u);
    EXPECT_GE(info->rareWP->childCount(), 2u);
    EXPECT_EQ(info->mapCamera->tag, "MainCamera");
    EXPECT_EQ(info->spawnPositions(1), data.spawnPoints[1]);

    // Every visible piece carries its look and a collider on the default layer; crates are loose bodies.
    const auto blocks = World::findObjectsOfType<ArenaBlock>();
    EXPECT_EQ(blocks.size(), data.blocks.size() + data.crates.size());
    int loose = 0;
    for (ArenaBlock* b : blocks) {
        EXPECT_NE(b->getComponent<Collider>(), nullptr);
        EXPECT_EQ(b->gameObject()->layer(), 0);
        if (RigidBody* body = b->getComponent<RigidBody>()) {
            EXPECT_FALSE(body->isKinematic());
            ++loose;
        }
    }
    EXPECT_EQ(loose, static_cast<int>(data.crates.size()));

    NavMeshSurface* surface = arenaNavMesh();
    ASSERT_NE(surface, nullptr);
    ASSERT_NE(surface->navMesh(), nullptr);
    EXPECT_FALSE(surface->loadedFromCache());

    // Spawn points (1 m up, where a fighter's centre goes) and waypoints lie on or next to the mesh, and
    // a Blue spawn reaches all of them.
    std::vector<glm::vec3> places = data.mainWaypoints;
    places.insert(places.end(), data.rareWaypoints.begin(), data.rareWaypoints.end());
    for (const auto& team : data.spawnPoints)
        places.insert(places.end(), team.begin(), team.end());
    for (glm::vec3 p : places) {
        NavMeshHit hit;
        ASSERT_TRUE(Navigation::samplePosition(p, &hit, 1.5f)) << p.x << "," << p.y << "," << p.z;
        NavMeshPath path;
        ASSERT_TRUE(Navigation::calculatePath(data.spawnPoints[0][0], p, &path));
        EXPECT_EQ(path.status, NavPathStatus::complete) << p.x << "," << p.y << "," << p.z;
    }

    // The origin, where a fighter goes when every spawn point is taken, is open floor on the mesh.
    NavMeshHit hit;
    EXPECT_TRUE(Navigation::samplePosition({0, 0, 0}, &hit, 0.3f));
    EXPECT_FALSE(Physics::checkCapsule({0, 0.5f, 0}, {0, 1.4f, 0}, 0.45f));
    // A free spawn point is found for the spawn capsule (0.1) and the respawn capsule of a fighter.
    for (int team : {0, 1}) {
        EXPECT_NE(UtilityFun::randomSpawn(data.spawnPoints[team], 0.1f, 0.1f), glm::vec3(0));
        EXPECT_NE(UtilityFun::randomSpawn(data.spawnPoints[team], 0.4f, 1.8f), glm::vec3(0));
    }

    // Loading the map again reads its navigation mesh from the cache.
    const int polygons = surface->navMesh()->polygonCount();
    engine.world().loadSceneNow(index);
    surface = arenaNavMesh();
    ASSERT_NE(surface, nullptr);
    EXPECT_TRUE(surface->loadedFromCache());
    EXPECT_EQ(surface->navMesh()->polygonCount(), polygons);
    EXPECT_EQ(surface->cacheFile().parent_path(), cache.path() / "navmesh");
}

TEST_P(ArenaSceneTest, AWalkerSteeredByTheAgentCrossesTheMapOverTheUpperLevel) {
    const int index = GetParam();
    engine.world().loadSceneNow(index);
    const Result<ArenaData> loaded = loadArenaFile(arenaFile(index));
    ASSERT_TRUE(loaded) << loaded.error();
    const ArenaData& data = loaded.value();
    // The highest main waypoint is on the upper level; then on to the other team's spawn.
    glm::vec3 upper = data.mainWaypoints[0];
    for (glm::vec3 w : data.mainWaypoints)
        if (w.y > upper.y) upper = w;
    ASSERT_GT(upper.y, 2.0f);

    GameObject* bot = GameObject::create("bot");
    bot->position(data.spawnPoints[0][0]);
    bot->addComponent<CharacterMover>(0.4f, 1.8f);
    auto* agent = bot->addComponent<NavMeshAgent>();
    agent->updatePosition(false);
    agent->updateRotation(false);
    auto* walker = bot->addComponent<Walker>();
    ASSERT_TRUE(agent->isOnNavMesh());

    for (glm::vec3 target : {upper, data.spawnPoints[1][0]}) {
        ASSERT_TRUE(agent->setDestination(target));
        double waited = 0;
        while (agent->remainingDistance() > walker->precision && waited < 40) {
            engine.runFor(0.5);
            waited += 0.5;
        }
        const glm::vec3 at = bot->position();
        EXPECT_LT(glm::length(glm::vec2(at.x - target.x, at.z - target.z)), 2.5f)
            << "stuck at " << at.x << "," << at.z;
        EXPECT_NEAR(at.y - 0.9f, target.y - (target == upper ? 0.0f : 1.0f), 0.3f);
    }
}

INSTANTIATE_TEST_SUITE_P(Maps, ArenaSceneTest, ::testing::Values(1, 2));

TEST(ArenaSceneErrors, AMalformedMapLoadsNothingAndNamesTheFileAndField) {
    test::TempDirInEnv content("ZINTAR_CONTENT", "arena-content");
    test::TempDirInEnv cache("ZINTAR_CACHE_DIR", "arena-test");
    std::filesystem::create_directories(content.path() / "maps");
    std::ofstream(content.path() / "maps" / "arena1.json")
        << R"({"format": 1, "name": "Broken", "blocks": []})";
    Engine engine({.headless = true, .seed = 7, .memoryPrefs = true});
    engine.addSubsystem<PhysicsWorld>();
    const Result<void> broken = buildArenaScene(1, engine.world().activeScene());
    EXPECT_FALSE(broken);
    EXPECT_NE(broken.error().find("arena1.json: blocks"), std::string::npos) << broken.error();
    const Result<void> missing = buildArenaScene(2, engine.world().activeScene());
    EXPECT_FALSE(missing);
    EXPECT_NE(missing.error().find("arena2.json: (file): cannot be read"), std::string::npos)
        << missing.error();
    EXPECT_FALSE(buildArenaScene(7, engine.world().activeScene()));

    // Through the registered scene: the error is logged and the scene stays empty.
    registerArenaScenes(engine.world());
    std::vector<std::string> lines;
    {
        test::LogCapture log;
        engine.world().loadSceneNow(1);
        lines = log.warnings;
    }
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("arena1.json: blocks"), std::string::npos);
    EXPECT_EQ(World::findObjectOfType<MapInfo>(), nullptr);
    EXPECT_TRUE(engine.world().activeScene().roots().empty());
}

}  // namespace
}  // namespace zt
