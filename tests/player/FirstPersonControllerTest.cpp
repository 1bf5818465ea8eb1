// First-person walking on the player template: full speed for any deflection, the aiming slowdown, the
// latched jump, falling off a ledge, hanging while input is paused, pushing a loose crate, and the view
// drawn as evenly as the walk is made.
#include <algorithm>
#include <functional>
#include <numeric>

#include "platform/core/Time.h"
#include "player/PlayerTestWorld.h"

namespace zt::test {
namespace {

class FirstPersonControllerTest : public PlayerTestWorld {
  protected:
    glm::vec3 position() const { return player->gameObject()->position(); }
    /// Settles the player on the ground.
    void settle() {
        for (int i = 0; i < 60 && !grounded(*player); ++i)
            frame();
        frames(3);
    }
};

TEST_F(FirstPersonControllerTest, AnyDeflectionWalksAtFullSpeed) {
    struct Case {
        glm::vec2 stick;
        bool aiming;
        float metresPerSecond;
        float inputLength;
    };
    const Case cases[] = {{{0, 1}, false, 6.0f, 1.0f},
                          {{0, 0.5f}, false, 6.0f, 0.5f},  // half deflection, full speed
                          {{1, 1}, false, 6.0f, 1.0f},     // cut to length 1
                          {{0, 1}, true, 3.0f, 1.0f}};     // aiming slowdown 0.5
    spawnPlayer({gun(rifleValues())});
    settle();
    for (const Case& c : cases) {
        player->isAiming(c.aiming);
        frame(stick(c.stick));  // gets going
        const glm::vec3 start = position();
        frames(30, stick(c.stick));
        const glm::vec3 moved = position() - start;
        EXPECT_NEAR(glm::length(glm::vec2(moved.x, moved.z)), c.metresPerSecond, 0.15f)
            << c.stick.x << "," << c.stick.y << " aiming " << c.aiming;
        EXPECT_NEAR(glm::length(controller()->m_Input), c.inputLength, 1e-4f);
        frames(2);
    }
}

TEST_F(FirstPersonControllerTest, AJumpPressedInTheAirHappensOnLanding) {
    spawnPlayer({gun(rifleValues())}, {0, 3, 0});
    frames(3);
    ASSERT_FALSE(grounded(*player));
    frame(press(&TouchState::jumpButtonDown));  // falling: the request is kept
    EXPECT_TRUE(controller()->m_Jump);
    EXPECT_FALSE(controller()->m_Jumping);
    int frameCount = 0;
    while (!controller()->m_Jumping && frameCount++ < 60)
        frame();
    EXPECT_TRUE(controller()->m_Jumping);
    EXPECT_FALSE(controller()->m_Jump);
    EXPECT_GT(controller()->m_MoveDir.y, 0.0f);
    const float before = position().y;
    frames(5);
    EXPECT_GT(position().y, before);  // on its way up
}

TEST_F(FirstPersonControllerTest, WalkingOffALedgeFallsFromRestAndAcceleratesWithDoubleGravity) {
    wall({0, 1, 0}, {4, 2, 4});  // a block 2 m high; the player stands on it
    spawnPlayer({gun(rifleValues())}, {0, 2.05f, 0});
    settle();
    ASSERT_TRUE(grounded(*player));
    // Walk off the edge.
    int guard = 0;
    while (grounded(*player) && guard++ < 60)
        frame(stick({0, 1}));
    ASSERT_FALSE(grounded(*player));
    frame();
    EXPECT_LE(controller()->m_MoveDir.y, 0.0f);
    EXPECT_GT(controller()->m_MoveDir.y, -2.0f);  // started from zero, not from the ground's push
    const float v0 = controller()->m_MoveDir.y;
    frames(6);  // 0.2 s: ten physics steps (one more or less by the clocks' phase)
    EXPECT_NEAR(controller()->m_MoveDir.y - v0, -2.0f * 9.81f * 0.2f, 0.4f);
}

TEST_F(FirstPersonControllerTest, PausedInputHangsInTheAir) {
    spawnPlayer({gun(rifleValues())}, {0, 3, 0});
    frames(2);
    InputPause::paused = true;
    const glm::vec3 held = position();
    frames(20, stick({0, 1}));
    EXPECT_EQ(position(), held);
    EXPECT_EQ(controller()->m_Input, glm::vec2(0));
    InputPause::paused = false;
    frames(5);
    EXPECT_LT(position().y, held.y);
}

TEST_F(FirstPersonControllerTest, DeadPlayersDoNotMoveOrLook) {
    spawnPlayer({gun(rifleValues())});
    settle();
    player->isDead = true;
    const glm::vec3 held = position();
    const glm::quat turn = player->gameObject()->rotation();
    TouchState t = stick({0, 1});
    t.rightScreenAxis = {200, 0};
    frames(10, t);
    EXPECT_EQ(position(), held);
    EXPECT_EQ(player->gameObject()->rotation(), turn);
}

TEST_F(FirstPersonControllerTest, WalkingIntoALooseCratePushesIt) {
    spawnPlayer({gun(rifleValues())});
    settle();
    GameObject* crate = addCrate({0, 0.5f, 2.0f}, glm::vec3(1), 5.0f);
    frames(10);
    const glm::vec3 rest = crate->position();
    frames(40, stick({0, 1}));
    EXPECT_GT(crate->position().z, rest.z + 0.3f);
}

TEST_F(FirstPersonControllerTest, StandingOnALooseCrateDoesNotPushIt) {
    GameObject* crate = addCrate({0, 0.5f, 0}, {2, 1, 2}, 5.0f);
    frames(10);
    spawnPlayer({gun(rifleValues())}, {0, 1.05f, 0});
    settle();
    const glm::vec3 rest = crate->position();
    frames(30);
    EXPECT_NEAR(glm::distance(crate->position(), rest), 0.0f, 0.02f);
}

/// Runs a test's code in its object's frame tick, once.
class OnNextFrame : public Component {
  public:
    std::function<void()> action;

  protected:
    void onFrame() override {
        if (action) std::exchange(action, nullptr)();
    }
};

TEST_F(FirstPersonControllerTest, WalkingIsDrawnTheSameDistanceEveryFrame) {
    // 6 m/s in steps of 0.02 s moves the body 0.12 m a step, and a frame of 1/30 s holds one step or two;
    // the view must still advance 0.2 m every frame.
    spawnPlayer({gun(rifleValues())});
    settle();
    frames(3, stick({0, 1}));  // up to speed
    const auto drawnEye = [&] { return glm::vec3(glm::inverse(camera()->viewMatrix())[3]); };
    const auto planar = [](glm::vec3 a, glm::vec3 b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); };
    std::vector<float> drawnMoves, realMoves;
    glm::vec3 lastDrawn = drawnEye(), lastReal = position();
    for (int i = 0; i < 90; ++i) {
        frame(stick({0, 1}));
        drawnMoves.push_back(planar(drawnEye(), lastDrawn));
        realMoves.push_back(planar(position(), lastReal));
        lastDrawn = drawnEye();
        lastReal = position();
        // Never ahead of the body's real place, and at most one step behind it.
        EXPECT_LE(planar(drawnEye(), camera()->gameObject()->position()), 0.12f + 1e-3f);
    }
    const float mean =
        std::accumulate(drawnMoves.begin(), drawnMoves.end(), 0.0f) / static_cast<float>(drawnMoves.size());
    const auto [least, most] = std::minmax_element(drawnMoves.begin(), drawnMoves.end());
    EXPECT_NEAR(mean, 6.0f / 30.0f, 2e-3f);
    EXPECT_LT(*most - *least, 5e-3f) << "per-frame moves from " << *least << " to " << *most;
    // What game code reads is still the body of the last step: whole steps of 0.12 m.
    for (float move : realMoves)
        EXPECT_TRUE(std::abs(move - 0.12f) < 2e-3f || std::abs(move - 0.24f) < 2e-3f) << move;
}

TEST_F(FirstPersonControllerTest, ARespawnIsDrawnAtTheNewPlaceAtOnce) {
    spawnPlayer({gun(rifleValues())});
    settle();
    frames(5, stick({0, 1}));
    GameObject* body = player->gameObject();
    const glm::vec3 spawn{20, 0, -15};
    // The match respawns a fighter from its frame-time routine, after that frame's physics steps.
    body->addComponent<OnNextFrame>()->action = [&] {
        body->setPositionAndRotation(spawn, angleAxis(180, kUp));
    };
    frame(stick({0, 1}));
    ASSERT_LT(Time::current().physicsBlend(), 0.9f);  // a blend would show: the view must not take it
    const glm::vec3 eye = glm::vec3(glm::inverse(camera()->viewMatrix())[3]);
    EXPECT_LT(glm::distance(eye, camera()->gameObject()->position()), 1e-3f);
    EXPECT_LT(glm::distance(glm::vec2(eye.x, eye.z), glm::vec2(spawn.x, spawn.z)), 1e-3f);
    frame(stick({0, 1}));  // walking on from there, now toward -z
    EXPECT_LT(glm::distance(glm::vec3(glm::inverse(camera()->viewMatrix())[3]), eye), 0.25f);
}

TEST_F(FirstPersonControllerTest, ARecoilReplacesThePreviousOne) {
    spawnPlayer({gun(rifleValues())});
    controller()->addRecoil(2.0f, 1.0f);
    controller()->addRecoil(0.5f, 0.25f);
    EXPECT_EQ(controller()->m_MouseLook.verticalRecoil, 0.5f);
    EXPECT_EQ(controller()->m_MouseLook.horizontalRecoil, 0.25f);
}

}  // namespace
}  // namespace zt::test
