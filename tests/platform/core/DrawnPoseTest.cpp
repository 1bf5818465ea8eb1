// Drawn poses: what the physics steps move is drawn between its last two step poses, children follow
// their drawn parent, and whatever is placed outside a step (or snapped inside one) is drawn at once.
#include <gtest/gtest.h>

#include <functional>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"

namespace zt {
namespace {

/// Runs a test's code in the physics steps and in the frame tick of its object.
class Hooks : public Component {
  public:
    std::function<void(GameObject&)> step, frame;

  protected:
    void onPhysicsStep() override {
        if (step) step(*gameObject());
    }
    void onFrame() override {
        if (frame) frame(*gameObject());
    }
};

void expectNear(glm::vec3 a, glm::vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

float yawOf(glm::quat q) {
    const glm::vec3 f = q * kForward;
    return glm::degrees(std::atan2(f.x, f.z));
}

constexpr float kSpeed = 3.0f;      // metres per second along x
constexpr float kTurnRate = 90.0f;  // degrees per second

class DrawnPoseTest : public ::testing::Test {
  protected:
    Engine engine{{.headless = true, .seed = 1, .memoryPrefs = true}};
    const Time& time = engine.time();

    /// An object walking along x and turning right at a constant rate in the physics steps.
    Hooks* walker(const char* name = "walker") {
        GameObject* o = GameObject::create(name);
        auto* hooks = o->addComponent<Hooks>();
        hooks->step = [](GameObject& self) {
            const float dt = Time::current().fixedDeltaTime();
            self.position(self.position() + glm::vec3(kSpeed * dt, 0, 0));
            self.localRotation(self.localRotation() * angleAxis(kTurnRate * dt, kUp));
        };
        return hooks;
    }
};

TEST_F(DrawnPoseTest, StepMovedObjectIsDrawnOneStepBehindGameTimeWithItsChildren) {
    GameObject* body = walker()->gameObject();
    GameObject* eye = GameObject::create("eye", body);
    eye->localPosition({0, 1.6f, 0});
    const double step = time.fixedDeltaTime();
    for (int frame = 0; frame < 30; ++frame) {
        engine.step();
        // Where a body moving without steps would have been one step ago: evenly spaced frames.
        const double drawnTime = time.time() - step;
        const float expectedX = static_cast<float>(kSpeed * drawnTime);
        expectNear(body->drawnPosition(), {expectedX, 0, 0});
        EXPECT_NEAR(yawOf(body->drawnRotation()), static_cast<float>(kTurnRate * drawnTime), 1e-2f);
        expectNear(eye->drawnPosition(), {expectedX, 1.6f, 0});
        EXPECT_NEAR(yawOf(eye->drawnRotation()), static_cast<float>(kTurnRate * drawnTime), 1e-2f);
        // Game code still reads the pose of the last step, and the drawn one is never ahead of it.
        const float stepX = static_cast<float>(kSpeed * time.physicsTime());
        EXPECT_NEAR(body->position().x, stepX, 1e-4f);
        EXPECT_LE(body->drawnPosition().x, body->position().x + 1e-5f);
        EXPECT_GE(body->drawnPosition().x, stepX - kSpeed * static_cast<float>(step) - 1e-5f);
        expectNear(eye->position(), {stepX, 1.6f, 0});
    }
}

TEST_F(DrawnPoseTest, WhatIsPlacedOutsideAStepOrSnappedInsideOneIsDrawnWhereItIs) {
    const glm::vec3 away{40, 0, -7};
    const glm::quat turned = angleAxis(-120.0f, kUp);
    struct Case {
        const char* name;
        // Sets the walker's place or turn within its frame tick or a step.
        std::function<void(Hooks&)> arrange;
        bool positionBlends, rotationBlends;
    };
    const Case cases[] = {
        {"teleport in the frame tick (a respawn)",
         [&](Hooks& h) { h.frame = [&](GameObject& o) { o.setPositionAndRotation(away, turned); }; }, false,
         false},
        {"turn in the frame tick (the look)",
         [&](Hooks& h) { h.frame = [&](GameObject& o) { o.localRotation(turned); }; }, true, false},
        {"place in the frame tick", [&](Hooks& h) { h.frame = [&](GameObject& o) { o.position(away); }; },
         false, true},
        {"teleport inside a step, snapped",
         [&](Hooks& h) {
             h.step = [&](GameObject& o) {
                 o.setPositionAndRotation(away, turned);
                 o.snapDrawnPose();
             };
         },
         false, false},
        {"reparented",
         [&](Hooks& h) { h.frame = [&](GameObject& o) { o.setParent(GameObject::create("p")); }; }, false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hooks* hooks = walker();
        GameObject& o = *hooks->gameObject();
        engine.run(4);
        c.arrange(*hooks);
        // A frame with a blend strictly between the two step poses.
        do
            engine.step();
        while (time.physicsBlend() < 0.1f || time.physicsBlend() > 0.9f);
        if (c.positionBlends)
            EXPECT_GT(glm::distance(o.drawnPosition(), o.position()), 0.01f);
        else
            expectNear(o.drawnPosition(), o.position());
        if (c.rotationBlends)
            EXPECT_GT(std::abs(yawOf(o.drawnRotation()) - yawOf(o.rotation())), 0.3f);
        else
            EXPECT_NEAR(yawOf(o.drawnRotation()), yawOf(o.rotation()), 1e-3f);
        GameObject::destroy(o.parent() ? o.parent() : &o);
        engine.step();
    }
}

TEST_F(DrawnPoseTest, ObjectsMadeInAStepOrMovedOnlyOnFramesAreDrawnWhereTheyAre) {
    GameObject* spawned = nullptr;
    GameObject* spawner = GameObject::create("spawner");
    spawner->addComponent<Hooks>()->step = [&](GameObject&) {
        if (spawned) return;
        spawned = GameObject::create("shell");
        spawned->position({5, 1, 2});
    };
    GameObject* tween = GameObject::create("tween");
    tween->addComponent<Hooks>()->frame = [](GameObject& o) {
        o.position(o.position() + glm::vec3(0.1f, 0, 0));
    };
    do
        engine.step();
    while (time.physicsBlend() < 0.1f);
    ASSERT_NE(spawned, nullptr);
    expectNear(spawned->drawnPosition(), {5, 1, 2});
    for (int i = 0; i < 5; ++i) {
        engine.step();
        expectNear(tween->drawnPosition(), tween->position());
    }
}

TEST_F(DrawnPoseTest, InsideAStepTheDrawnPoseIsTheRealOne) {
    Hooks* hooks = walker();
    glm::vec3 drawnInStep{-1}, realInStep{-2};
    hooks->step = [&, walk = hooks->step](GameObject& o) {
        walk(o);
        drawnInStep = o.drawnPosition();
        realInStep = o.position();
    };
    engine.run(3);
    expectNear(drawnInStep, realInStep);
}

}  // namespace
}  // namespace zt
