// The character mover, driven every physics step the way the game's walkers drive it: horizontal
// velocity, -10 m/s while grounded, twice gravity while in the air.
#include "platform/core/Time.h"
#include "platform/physics/CharacterMover.h"
#include "platform/physics/PhysicsFixture.h"

namespace zt::test {
namespace {

// Turns velocity into one move per physics step and keeps the outcome for the tests to read. The
// mover is looked up on the same object and used without a null check, so a Walker needs a
// CharacterMover beside it.
class Walker : public Component {
  public:
    glm::vec3 velocity{0};  // horizontal, metres per second
    // Velocity of the next move in metres per second. It lives between steps because y gathers
    // gravity in the air, while x and z are overwritten each step.
    glm::vec3 moveDir{0};
    // Assigned once move has returned, so a colliderHit handler that runs inside move still reads
    // the flags of the step before.
    CollisionFlags lastFlags = CollisionFlags::none;
    // Most negative vertical speed the mover has reported; it starts at 0, so rising never changes
    // it.
    float lowestFallSpeed = 0;
    // Used up by the next step that begins grounded; a request made in the air waits for the
    // landing.
    bool jump = false;

  protected:
    void onPhysicsStep() override {
        auto* mover = getComponent<CharacterMover>();
        const float dt = Time::current().fixedDeltaTime();
        moveDir.x = velocity.x;
        moveDir.z = velocity.z;
        if (mover->isGrounded()) {
            // The steady downward speed presses the mover onto the ground and replaces any fall
            // speed built up before. Walking off an edge therefore begins the fall at -10 m/s, not
            // from rest.
            moveDir.y = jump ? 6.0f : -10.0f;
            jump = false;
        } else {
            // Gravity is multiplied by dt here to give a speed, and the move below multiplies by
            // dt again to give a distance. At 30 steps a second this adds about 0.65 m/s of fall
            // per step.
            moveDir += Physics::gravity() * 2.0f * dt;
        }
        lastFlags = mover->move(moveDir * dt);
        lowestFallSpeed = std::min(lowestFallSpeed, mover->velocity().y);
    }
};

// Each call of walker points mover, and with it feetY, at the newest mover. A test that builds two
// must keep the earlier pointer itself.
class MoverTest : public PhysicsFixture {
  protected:
    /// A 1.8 m mover of radius 0.4 whose object position is the capsule's centre, standing at `feet`.
    Walker* walker(glm::vec3 feet, glm::vec3 velocity = glm::vec3(0)) {
        GameObject* o = GameObject::create("mover");
        // Half the height is 0.9 m; the other 0.02 starts the capsule just clear of the surface.
        o->position(feet + glm::vec3(0, 0.92f, 0));
        mover = o->addComponent<CharacterMover>(0.4f, 1.8f);
        auto* w = o->addComponent<Walker>();
        w->velocity = velocity;
        return w;
    }
    float feetY() const { return mover->gameObject()->position().y - 0.9f; }
    CharacterMover* mover = nullptr;
};

TEST_F(MoverTest, WalksOnFlatGroundGroundedWithOnlyTheBelowFlag) {
    floor();
    Walker* w = walker({0, 0, 0}, {0, 0, 5});
    engine.runFor(1.0);
    EXPECT_NEAR(mover->gameObject()->position().z, 5.0f, 0.15f);
    EXPECT_NEAR(feetY(), 0.0f, 0.05f);
    EXPECT_TRUE(mover->isGrounded());
    EXPECT_EQ(w->lastFlags, CollisionFlags::below);
    EXPECT_EQ(static_cast<int>(w->lastFlags), 4);
    // The mover reports the motion it achieved, not the one requested: the walker asks for -10 m/s
    // downward, and the floor leaves about 0.
    EXPECT_NEAR(mover->velocity().z, 5.0f, 1e-3f);
    EXPECT_NEAR(mover->velocity().y, 0.0f, 0.05f);
    EXPECT_NEAR(mover->radius(), 0.4f, 0);
    EXPECT_NEAR(mover->height(), 1.8f, 0);
}

TEST_F(MoverTest, StandingStillStaysGrounded) {
    floor();
    walker({0, 0, 0});
    engine.runFor(1.0);
    EXPECT_TRUE(mover->isGrounded());
    EXPECT_EQ(mover->move(glm::vec3(0)), CollisionFlags::below) << "a zero move still finds the ground";
    EXPECT_NEAR(feetY(), 0.0f, 0.05f);
}

TEST_F(MoverTest, ClimbsAWalkableRampAndIsStoppedByASteepOne) {
    floor();
    ramp({0, 1, 6}, {3, 2, 5.5f});  // 20 degrees, from z = 3.25 to 8.75, top at y = 2
    walker({0, 0, 0}, {0, 0, 4});
    float highest = 0;
    bool alwaysGroundedOnSlope = true;
    for (int i = 0; i < 60; ++i) {  // 2 s: 8 m, enough to reach the top edge
        engine.step();
        const float z = mover->gameObject()->position().z;
        highest = std::max(highest, feetY());
        // Sampled away from both ends of the ramp, where the capsule passes from one surface to
        // another.
        if (z > 4 && z < 8 && !mover->isGrounded()) alwaysGroundedOnSlope = false;
        if (z > 8.3f) break;
    }
    // At z = 8.3 the slope is (8.3 - 3.25) * 2 / 5.5, about 1.84 m high, so 1.7 demands nearly the
    // whole climb.
    EXPECT_GT(highest, 1.7f);
    EXPECT_TRUE(alwaysGroundedOnSlope);

    // 60 degrees: too steep. The mover stays at the foot and reports a side contact.
    GameObject* steep = ramp({20, 1.5f, 6}, {3, 3, 1.7f});
    (void)steep;
    Walker* w = walker({20, 0, 0}, {0, 0, 4});
    engine.runFor(2.0);
    EXPECT_LT(feetY(), 0.6f);
    // The steep ramp begins at z = 6 - 0.85 = 5.15. Unhindered, 2 s at 4 m/s would reach 8.
    EXPECT_LT(mover->gameObject()->position().z, 6.0f);
    EXPECT_TRUE(hasAny(w->lastFlags, CollisionFlags::sides));
}

TEST_F(MoverTest, SlidesAlongAWall) {
    floor();
    box({0, 1.5f, 3}, {20, 3, 1});  // wall face at z = 2.5
    // Both axes ask for 6 m in 2 s and only z is blocked, so the distance along x tells sliding
    // from stopping dead at the wall.
    Walker* w = walker({0, 0, 0}, {3, 0, 3});
    engine.runFor(2.0);
    const glm::vec3 p = mover->gameObject()->position();
    EXPECT_NEAR(p.z, 2.5f - 0.4f, 0.05f) << "held off the wall by its radius";
    EXPECT_NEAR(p.x, 6.0f, 0.3f) << "the along-wall part of the move is kept";
    EXPECT_EQ(w->lastFlags, CollisionFlags::sides | CollisionFlags::below);
    EXPECT_NEAR(mover->velocity().x, 3.0f, 0.05f);
    EXPECT_NEAR(mover->velocity().z, 0.0f, 0.05f);
}

TEST_F(MoverTest, WalksOffALedgeAndFallsFasterAndFaster) {
    floor();
    box({0, 1, 0}, {4, 2, 4});  // a platform, top at y = 2, edge at z = 2
    Walker* w = walker({0, 2, 0}, {0, 0, 3});
    engine.runFor(0.5);
    EXPECT_TRUE(mover->isGrounded());
    EXPECT_NEAR(feetY(), 2.0f, 0.05f);
    bool leftTheGround = false;
    // Goes step by step because the round bottom of the capsule can still rest on the edge after
    // its centre has passed it.
    for (int i = 0; i < 30 && !leftTheGround; ++i) {
        engine.step();
        leftTheGround = !mover->isGrounded();
    }
    ASSERT_TRUE(leftTheGround);
    engine.runFor(1.5);
    EXPECT_TRUE(mover->isGrounded());
    EXPECT_NEAR(feetY(), 0.0f, 0.05f);
    EXPECT_LT(w->lowestFallSpeed, -5.0f) << "the fall accelerated at twice gravity";
}

TEST_F(MoverTest, StepsOntoALowStepButNotOntoAHighOne) {
    floor();
    box({0, 0.125f, 4}, {3, 0.25f, 4});  // 0.25 m: under the 0.3 m step offset
    box({10, 0.3f, 4}, {3, 0.6f, 4});    // 0.6 m: a wall for the mover
    walker({0, 0, 0}, {0, 0, 3});
    CharacterMover* low = mover;
    Walker* w = walker({10, 0, 0}, {0, 0, 3});
    CharacterMover* high = mover;
    // Both boxes begin at z = 2 and end at 6. An unhindered walk covers 4.5 m, so the first mover
    // is still on top of its step when checked.
    engine.runFor(1.5);
    EXPECT_NEAR(low->gameObject()->position().y - 0.9f, 0.25f, 0.05f);
    EXPECT_GT(low->gameObject()->position().z, 3.0f);
    EXPECT_TRUE(low->isGrounded());
    EXPECT_NEAR(high->gameObject()->position().y - 0.9f, 0.0f, 0.05f);
    EXPECT_NEAR(high->gameObject()->position().z, 2.0f - 0.4f, 0.05f);
    EXPECT_EQ(w->lastFlags, CollisionFlags::sides | CollisionFlags::below);
}

TEST_F(MoverTest, PushesACrateWithAnImpulseButNotWhenStandingOnIt) {
    floor();
    GameObject* crate = box({0, 0.5f, 3}, {1, 1, 1}, "crate");
    crate->addComponent<RigidBody>(2.0f);
    Walker* w = walker({0, 0, 0}, {0, 0, 4});
    // The game's push rule: ignore a move that touched only the ground; push bodies that are not kinematic.
    int pushes = 0;
    mover->colliderHit.connect([&](const ControllerColliderHit& hit) {
        // These are the flags of the previous step, so the first touch after plain walking pushes
        // nothing and the pushing starts a step later.
        if (w->lastFlags == CollisionFlags::below) return;
        RigidBody* body = hit.rigidBody();
        if (!body || body->isKinematic()) return;
        // At the full 4 m/s this is 0.4 N s, which changes the speed of the 2 kg crate by 0.2 m/s.
        body->addForceAtPosition(hit.controller->velocity() * 0.1f, hit.point, ForceMode::impulse);
        ++pushes;
    });
    engine.runFor(2.0);
    EXPECT_GT(pushes, 10);
    EXPECT_GT(crate->position().z, 4.5f) << "the crate was pushed ahead";
    // Half the crate plus the mover's radius is 0.5 + 0.4 = 0.9 m between centres; 0.05 is
    // tolerance.
    EXPECT_GT(crate->position().z - mover->gameObject()->position().z, 0.85f)
        << "and the mover never entered it";

    // Stand on top of a resting crate: the only contact is below, so nothing pushes it.
    GameObject* other = box({10, 0.5f, 0}, {1, 1, 1}, "other");
    other->addComponent<RigidBody>(2.0f);
    w->velocity = glm::vec3(0);
    mover->gameObject()->position({10, 1.0f + 0.92f, 0});
    engine.runFor(0.5);  // the landing move still had the flags of the last push
    const glm::vec3 rest = other->position();
    pushes = 0;
    engine.runFor(1.0);
    EXPECT_EQ(pushes, 0);
    EXPECT_LT(glm::length(other->position() - rest), 0.01f);
    EXPECT_TRUE(mover->isGrounded());
}

TEST_F(MoverTest, NotifiesEachColliderTouchedWithPointAndNormal) {
    floor();
    GameObject* wall = box({0, 1.5f, 3}, {20, 3, 1}, "wall");
    walker({0, 0, 2.0f});
    std::vector<ControllerColliderHit> hits;
    mover->colliderHit.connect([&](const ControllerColliderHit& h) { hits.push_back(h); });
    engine.step();
    // Drops the hits of the Walker's own move, so the list holds those of the single move below.
    hits.clear();
    // The front of the capsule is near z = 2.4, so half a metre forward crosses the wall face at
    // 2.5.
    mover->move({0, -0.2f, 0.5f});  // into the wall and onto the floor
    ASSERT_EQ(hits.size(), 2u);
    // The two notifications may come in either order, so each hit is picked by its object.
    const ControllerColliderHit* wallHit = hits[0].gameObject() == wall ? &hits[0] : &hits[1];
    EXPECT_EQ(wallHit->gameObject(), wall);
    EXPECT_NEAR(wallHit->point.z, 2.5f, 0.01f);
    EXPECT_NEAR(glm::length(wallHit->normal - glm::vec3(0, 0, -1)), 0.0f, 0.01f);
    const ControllerColliderHit* floorHit = wallHit == &hits[0] ? &hits[1] : &hits[0];
    EXPECT_EQ(floorHit->gameObject()->name(), "floor");
    EXPECT_NEAR(floorHit->normal.y, 1.0f, 0.01f);
}

TEST_F(MoverTest, AJumpUnderALowCeilingReportsAbove) {
    floor();
    box({0, 2.5f, 0}, {4, 0.5f, 4});  // ceiling bottom at 2.25: 0.35 m above the head
    Walker* w = walker({0, 0, 0});
    engine.runFor(0.2);
    // Under twice gravity a 6 m/s jump would rise about 0.9 m, enough to meet the ceiling.
    w->jump = true;
    bool above = false;
    for (int i = 0; i < 30; ++i) {
        engine.step();
        // Gathered over all the steps, because lastFlags is replaced by each move and the contact
        // may be gone by the end.
        above = above || hasAny(w->lastFlags, CollisionFlags::above);
    }
    EXPECT_TRUE(above);
    EXPECT_LT(mover->gameObject()->position().y + 0.9f, 2.26f);
}

TEST_F(MoverTest, ADisabledMoverNeitherMovesNorBlocks) {
    floor();
    walker({0, 0, 0});
    CharacterMover* a = mover;
    Walker* bw = walker({0, 0, 3}, {0, 0, -3});  // walks toward a
    engine.runFor(1.0);
    // Two radii keep the centres 0.8 m apart; without blocking, 3 m in one second would end at z =
    // 0.
    EXPECT_GT(mover->gameObject()->position().z, 0.75f) << "movers block each other";
    EXPECT_TRUE(Physics::raycast({0, 1, -5}, {0, 0, 1}));

    a->enabled(false);
    const glm::vec3 before = a->gameObject()->position();
    EXPECT_EQ(a->move({1, 0, 0}), CollisionFlags::none);
    EXPECT_EQ(a->gameObject()->position(), before);
    EXPECT_EQ(a->velocity(), glm::vec3(0));
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast({0, 1, -5}, {0, 0, 1}, &hit));
    EXPECT_EQ(hit.collider(), mover) << "the ray passes the disabled mover";
    engine.runFor(1.0);
    EXPECT_LT(mover->gameObject()->position().z, -1.0f) << "and the other walks through it";
    (void)bw;
}

TEST_F(MoverTest, AMoverStartingHalfInTheFloorRisesOntoIt) {
    floor();
    GameObject* o = GameObject::create("mover");
    // Placed by hand because walker would set the feet on the floor. The capsule reaches down to y
    // = -0.9, still within the 1 m thick floor.
    o->position({0, 0, 0});  // the world origin: the capsule's centre on the floor's top face
    mover = o->addComponent<CharacterMover>(0.4f, 1.8f);
    o->addComponent<Walker>();
    engine.runFor(0.5);
    EXPECT_NEAR(feetY(), 0.0f, 0.05f);
    EXPECT_TRUE(mover->isGrounded());
}

}  // namespace
}  // namespace zt::test
