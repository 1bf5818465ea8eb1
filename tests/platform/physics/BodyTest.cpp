// Rigid bodies: falling under gravity, impulses at a point, kinematic bodies, teleports and sleep.
#include "platform/physics/PhysicsFixture.h"

namespace zt::test {
namespace {

using BodyTest = PhysicsFixture;

GameObject* crate(glm::vec3 center, float mass) {
    GameObject* o = GameObject::create("crate");
    o->position(center);
    o->addComponent<BoxCollider>(glm::vec3(1));
    o->addComponent<RigidBody>(mass);
    return o;
}

TEST_F(BodyTest, ADynamicBodyFallsAndComesToRestOnTheFloor) {
    floor();
    GameObject* c = crate({0, 5, 0}, 10);
    EXPECT_EQ(Physics::gravity(), glm::vec3(0, -9.81f, 0));
    engine.runFor(0.5);
    // Free fall for 0.5 s: y = 5 - g t^2 / 2 (within a step of the fixed-step integration).
    EXPECT_NEAR(c->position().y, 5.0f - 0.5f * 9.81f * 0.25f, 0.1f);
    engine.runFor(3.0);
    EXPECT_NEAR(c->position().y, 0.5f, 0.03f);
    EXPECT_LT(glm::length(c->getComponent<RigidBody>()->velocity()), 0.05f);
    // The pose written back by the simulation is what queries see.
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast({0, 5, 0}, {0, -1, 0}, &hit));
    EXPECT_EQ(hit.gameObject(), c);
    EXPECT_NEAR(hit.distance, 4.0f, 0.03f);
}

TEST_F(BodyTest, AnImpulseOffCentreMovesAndTurnsTheBody) {
    physics.gravity({0, 0, 0});
    GameObject* c = crate({0, 0, 0}, 2);
    auto* body = c->getComponent<RigidBody>();
    body->addForceAtPosition({0, 0, 4}, {0.5f, 0, 0}, ForceMode::impulse);  // 4 N s on 2 kg: 2 m/s
    engine.step();
    EXPECT_NEAR(body->velocity().z, 2.0f, 1e-3f);
    EXPECT_GT(std::abs(body->angularVelocity().y), 0.5f);
    const float z = c->position().z;
    engine.runFor(1.0);
    EXPECT_NEAR(c->position().z - z, 2.0f, 0.1f);

    // A central impulse turns nothing; velocityChange ignores the mass.
    GameObject* d = crate({10, 0, 0}, 5);
    d->getComponent<RigidBody>()->addForce({0, 3, 0}, ForceMode::velocityChange);
    engine.step();
    EXPECT_NEAR(d->getComponent<RigidBody>()->velocity().y, 3.0f, 1e-3f);
    EXPECT_NEAR(glm::length(d->getComponent<RigidBody>()->angularVelocity()), 0.0f, 1e-4f);
}

TEST_F(BodyTest, KinematicBodiesFollowTheirObjectAndIgnoreForces) {
    GameObject* k = crate({0, 3, 0}, 1);
    auto* body = k->getComponent<RigidBody>();
    body->isKinematic(true);
    engine.runFor(0.5);
    EXPECT_FLOAT_EQ(k->position().y, 3.0f) << "no gravity on a kinematic body";
    body->addForce({100, 0, 0}, ForceMode::impulse);
    engine.step();
    EXPECT_FLOAT_EQ(k->position().x, 0.0f);
    k->position({4, 3, 0});
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast({4, 10, 0}, {0, -1, 0}, &hit));
    EXPECT_EQ(hit.gameObject(), k);
    // Switching back to dynamic makes it fall from where it is.
    body->isKinematic(false);
    engine.runFor(0.5);
    EXPECT_LT(k->position().y, 2.5f);
    EXPECT_NEAR(k->position().x, 4.0f, 1e-3f);
}

TEST_F(BodyTest, MovingADynamicBodyFromCodeTeleportsItAndWakesIt) {
    floor();
    GameObject* c = crate({0, 0.5f, 0}, 1);
    engine.runFor(3.0);
    ASSERT_TRUE(c->getComponent<RigidBody>()->isSleeping());
    c->position({5, 3, 0});
    engine.step();
    EXPECT_FALSE(c->getComponent<RigidBody>()->isSleeping());
    EXPECT_NEAR(c->position().x, 5.0f, 1e-3f);
    engine.runFor(2.0);
    EXPECT_NEAR(c->position().y, 0.5f, 0.03f);
}

TEST_F(BodyTest, RemovingTheBodyLeavesAStaticCollider) {
    GameObject* c = crate({0, 3, 0}, 1);
    c->getComponent<RigidBody>()->enabled(false);
    engine.runFor(0.5);
    EXPECT_FLOAT_EQ(c->position().y, 3.0f);
    EXPECT_TRUE(Physics::raycast({0, 10, 0}, {0, -1, 0}));
    c->getComponent<RigidBody>()->enabled(true);
    engine.runFor(0.5);
    EXPECT_LT(c->position().y, 2.0f);
}

}  // namespace
}  // namespace zt::test
