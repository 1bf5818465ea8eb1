// The navigation agent: planning, the desired velocity, the remaining distance and the simulated
// position that follows a body moved by someone else, as the bots drive it.
#include "platform/core/Time.h"
#include "platform/nav/NavFixture.h"
#include "platform/nav/NavMeshAgent.h"

namespace zt::test {
namespace {

class AgentTest : public NavFixture {
  protected:
    NavMeshAgent* agentAt(glm::vec3 position, bool updatePosition) {
        GameObject* o = GameObject::create("agent");
        o->position(position);
        auto* a = o->addComponent<NavMeshAgent>();
        a->updatePosition(updatePosition);
        a->updateRotation(updatePosition);
        return a;
    }
    /// One step of a body that leads: it moves by the desired velocity, the agent follows.
    static void follow(NavMeshAgent* a, float dt) {
        GameObject* body = a->gameObject();
        body->position(body->position() + a->desiredVelocity() * dt);
        if (a->nextPosition() != body->position()) a->nextPosition(body->position());
        a->velocity(a->desiredVelocity());
    }
};

TEST_F(AgentTest, ABodyDrivenByTheDesiredVelocityReachesTheDestination) {
    buildLevel();
    NavMeshAgent* a = agentAt({-5, 0, 0}, false);
    ASSERT_TRUE(a->isOnNavMesh());
    EXPECT_EQ(a->desiredVelocity(), glm::vec3(0)) << "no path yet";
    EXPECT_EQ(a->remainingDistance(), 0.0f);
    ASSERT_TRUE(a->setDestination({5, 0, 0}));
    EXPECT_EQ(a->pathStatus(), NavPathStatus::complete);
    const float total = a->remainingDistance();
    EXPECT_GT(total, 2 * std::sqrt(25.0f + 100.0f) - 0.5f) << "round the wall";
    EXPECT_NEAR(glm::length(a->desiredVelocity()), a->speed(), 1e-3f);

    float last = total;
    int steps = 0;
    for (; steps < 2000 && a->remainingDistance() > 0.05f; ++steps) {
        follow(a, 0.02f);
        EXPECT_LE(a->remainingDistance(), last + 1e-3f);
        last = a->remainingDistance();
        EXPECT_FALSE(std::abs(a->gameObject()->position().x) < 0.5f &&
                     std::abs(a->gameObject()->position().z) < 10)
            << "walked through the wall";
    }
    EXPECT_NEAR(glm::distance(a->gameObject()->position(), glm::vec3(5, 0, 0)), 0.0f, 0.1f);
    // About total / speed seconds of walking.
    EXPECT_NEAR(steps * 0.02f, total / a->speed(), 0.5f);
    EXPECT_EQ(a->desiredVelocity(), glm::vec3(0)) << "arrived";
}

TEST_F(AgentTest, StoppedPathlessAndDisabledAgentsWantToGoNowhere) {
    buildLevel();
    NavMeshAgent* a = agentAt({-5, 0, -12}, false);
    ASSERT_TRUE(a->setDestination({-5, 0, 12}));
    a->isStopped(true);
    EXPECT_EQ(a->desiredVelocity(), glm::vec3(0));
    EXPECT_GT(a->remainingDistance(), 20.0f) << "stopping keeps the path";
    a->isStopped(false);
    EXPECT_GT(glm::length(a->desiredVelocity()), 0.0f);
    a->resetPath();
    EXPECT_FALSE(a->hasPath());
    EXPECT_EQ(a->desiredVelocity(), glm::vec3(0));
    EXPECT_EQ(a->remainingDistance(), 0.0f);
    ASSERT_TRUE(a->setDestination({-5, 0, 12}));
    a->enabled(false);
    EXPECT_EQ(a->desiredVelocity(), glm::vec3(0));
    EXPECT_FALSE(a->hasPath()) << "disabling clears the path";
    EXPECT_FALSE(a->setDestination({-5, 0, 12}));
    a->enabled(true);  // placed again where its object is
    EXPECT_TRUE(a->isOnNavMesh());
    EXPECT_TRUE(a->setDestination({-5, 0, 12}));
}

TEST_F(AgentTest, AnAgentOffTheMeshOrAGoalFarFromItIsRefused) {
    buildLevel();
    NavMeshAgent* lost = agentAt({100, 0, 100}, false);
    EXPECT_FALSE(lost->isOnNavMesh());
    EXPECT_FALSE(lost->setDestination({0, 0, 5}));
    NavMeshAgent* a = agentAt({-5, 0, 0}, false);
    ASSERT_TRUE(a->setDestination({-5, 0, 5}));
    const glm::vec3 kept = a->destination();
    EXPECT_FALSE(a->setDestination({-5, 30, 5})) << "far above the mesh";
    EXPECT_EQ(a->destination(), kept) << "the old destination stays";
    EXPECT_TRUE(a->hasPath());
}

TEST_F(AgentTest, TheSimulatedPositionFollowsABodyOffALedge) {
    buildLevel();
    // On the platform, heading for its far side; then the body drops to the floor in front of it.
    NavMeshAgent* a = agentAt({10, 2, 10}, false);
    ASSERT_NEAR(a->nextPosition().y, 2.0f, 0.2f);
    ASSERT_TRUE(a->setDestination({-5, 0, 12}));
    a->gameObject()->position({10, 0, 14});
    a->nextPosition(a->gameObject()->position());
    EXPECT_NEAR(a->nextPosition().y, 0.0f, 0.2f);
    EXPECT_NEAR(a->nextPosition().z, 14.0f, 0.05f);
    EXPECT_TRUE(a->hasPath()) << "the path is planned again from the floor";
    EXPECT_LT(a->remainingDistance(), 16.5f);
    // A body that stands a little above the mesh (a capsule's centre) is followed on the surface.
    a->nextPosition({9, 0.9f, 14});
    EXPECT_NEAR(a->nextPosition().x, 9.0f, 0.05f);
    EXPECT_NEAR(a->nextPosition().y, 0.0f, 0.2f);
}

TEST_F(AgentTest, WithUpdatePositionTheAgentWalksItsObjectUpTheRamp) {
    buildLevel();
    NavMeshAgent* a = agentAt({10, 0, -5}, true);
    ASSERT_TRUE(a->setDestination({10, 2, 11}));
    engine.runFor(8.0);
    EXPECT_NEAR(glm::distance(a->gameObject()->position(), a->destination()), 0.0f, 0.1f);
    EXPECT_NEAR(a->gameObject()->position().y, 2.0f, 0.2f);
    EXPECT_EQ(a->velocity(), glm::vec3(0));
}

TEST_F(AgentTest, ANewMeshMakesAgentsFindTheirPlaceAgain) {
    NavMeshSurface* surface = buildLevel();
    NavMeshAgent* a = agentAt({-5, 0, 0}, false);
    ASSERT_TRUE(a->setDestination({5, 0, 0}));
    surface->build();  // a new mesh object: the old polygon references mean nothing now
    EXPECT_FALSE(a->isOnNavMesh());
    EXPECT_EQ(a->desiredVelocity(), glm::vec3(0));
    EXPECT_TRUE(a->setDestination({5, 0, 0})) << "placed again at its object";
    EXPECT_GT(glm::length(a->desiredVelocity()), 0.0f);
}

}  // namespace
}  // namespace zt::test
