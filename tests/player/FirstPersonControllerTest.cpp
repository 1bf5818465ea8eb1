// First-person walking on the player template: full speed for any deflection, the aiming slowdown, the
// latched jump, falling off a ledge, hanging while input is paused, and pushing a loose crate.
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

TEST_F(FirstPersonControllerTest, ARecoilReplacesThePreviousOne) {
    spawnPlayer({gun(rifleValues())});
    controller()->addRecoil(2.0f, 1.0f);
    controller()->addRecoil(0.5f, 0.25f);
    EXPECT_EQ(controller()->m_MouseLook.verticalRecoil, 0.5f);
    EXPECT_EQ(controller()->m_MouseLook.horizontalRecoil, 0.25f);
}

}  // namespace
}  // namespace zt::test
