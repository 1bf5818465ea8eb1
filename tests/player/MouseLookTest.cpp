// The look of the local player: drag normalisation to the reference screen, recoil per frame with its decay,
// aim assistance per frame, the pitch limits, smoothing and the turning directions.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/MathUtil.h"
#include "platform/input/Input.h"
#include "player/MouseLook.h"

namespace zt {
namespace {

// Drives a MouseLook by hand on a body with a child camera, with no frame loop: each test sets
// fields on the look, calls LookRotation once per simulated frame and checks the returned turn,
// the resulting local rotations, or both. Yaw is read from the body and pitch from the camera, so
// the two angles can be checked separately. The look carries recoil, assisted aim and smoothing
// progress from one call to the next, so the order of calls within a test matters.
class MouseLookTest : public ::testing::Test {
  protected:
    Engine engine{{.headless = true, .seed = 7, .memoryPrefs = true}};
    // Members initialise in declaration order, so the engine must stay above the objects created
    // here.
    GameObject* body = GameObject::create("body");
    GameObject* camera = GameObject::create("camera", body);
    MouseLook look;

    void SetUp() override {
        look.lookAimSensitivity = 1.0f;
        look.Init(*body, *camera);
    }
    // The defaults match the 2340 x 1080 reference, so a drag of 100 pixels at sensitivity 1 turns
    // exactly 11 degrees.
    static MouseLook::Inputs inputs(glm::vec2 drag, int width = 2340, int height = 1080,
                                    float dt = 1.0f / 30) {
        MouseLook::Inputs in;
        in.drag = drag;
        in.sensitivity = 1.0f;
        in.screenWidth = width;
        in.screenHeight = height;
        in.deltaTime = dt;
        return in;
    }
    /// Signed pitch of the camera in degrees, positive looking up.
    float cameraPitchUp() const {
        const glm::vec3 f = camera->localRotation() * kForward;
        // Rounding can push f.y slightly past 1 when looking straight up, and asin would then
        // return NaN.
        return glm::degrees(std::asin(std::clamp(f.y, -1.0f, 1.0f)));
    }
    float bodyYawRight() const {
        const glm::vec3 f = body->localRotation() * kForward;
        // With z forward and x right, atan2(x, z) is positive to the right and stays within 180
        // degrees either way.
        return glm::degrees(std::atan2(f.x, f.z));
    }
};

// The expected angle is drag * reference size / screen size * 0.11 * sensitivity * aim factor, per
// axis. For 585 pixels on a 1170 wide screen that is 585 * 2 * 0.11 = 128.7 degrees.
TEST_F(MouseLookTest, DragIsNormalisedToTheReferenceScreen) {
    struct Case {
        glm::vec2 drag;
        int width, height;
        float sensitivity, aimFactor;
        float yaw, pitch;
    };
    const Case cases[] = {
        {{1170, 0}, 2340, 1080, 1.0f, 1.0f, 128.7f, 0.0f},  // half the reference
                                                            // width
        {{585, 0}, 1170, 540, 1.0f, 1.0f, 128.7f, 0.0f},    // half of a screen half
                                                            // as wide: the same turn
        {{0, 1080}, 2340, 1080, 1.0f, 1.0f, 0.0f, 118.8f},  // full height
        {{0, 360}, 1280, 720, 1.5f, 1.0f, 0.0f, 360 * 1.5f * 0.11f * 1.5f},
        {{1280, 0}, 1280, 720, 1.5f, 0.5f, 2340 * 0.11f * 1.5f * 0.5f, 0.0f},  // aiming halves it
        {{-100, -50}, 2340, 1080, 1.0f, 1.0f, -11.0f, -5.5f},
    };
    for (const Case& c : cases) {
        // A new look per case keeps state from carrying over; only the returned turn is checked,
        // since the shared body and camera keep turning.
        MouseLook fresh;
        fresh.lookAimSensitivity = c.aimFactor;
        MouseLook::Inputs in = inputs(c.drag, c.width, c.height);
        in.sensitivity = c.sensitivity;
        const MouseLook::Turn turn = fresh.LookRotation(*body, *camera, in);
        EXPECT_NEAR(turn.yaw, c.yaw, 1e-3f) << c.drag.x << "x" << c.drag.y << " on " << c.width;
        EXPECT_NEAR(turn.pitch, c.pitch, 1e-3f) << c.drag.x << "x" << c.drag.y << " on " << c.width;
    }
}

TEST_F(MouseLookTest, DraggingRightAndUpTurnsTheViewRightAndUp) {
    look.LookRotation(*body, *camera, inputs({100, 0}));
    EXPECT_NEAR(bodyYawRight(), 11.0f, 1e-3f);
    look.LookRotation(*body, *camera, inputs({0, 100}));
    EXPECT_NEAR(cameraPitchUp(), 11.0f, 1e-3f);
    // The body only yaws and the camera only pitches.
    EXPECT_NEAR((body->localRotation() * kForward).y, 0.0f, 1e-6f);
    EXPECT_NEAR((camera->localRotation() * kForward).x, 0.0f, 1e-6f);
}

TEST_F(MouseLookTest, RecoilRaisesTheViewPerFrameAndDecays) {
    look.verticalRecoil = 0.5f;
    float total = 0;
    // Each frame applies the current recoil first, then lowers it by one degree per second: 0.5,
    // then 0.5 - 0.25 = 0.25, then 0, where it stays instead of going negative.
    const float expected[] = {0.5f, 0.25f, 0.0f, 0.0f};
    for (float e : expected) {
        const MouseLook::Turn turn = look.LookRotation(*body, *camera, inputs({0, 0}, 2340, 1080, 0.25f));
        EXPECT_NEAR(turn.pitch, e, 1e-6f);
        total += turn.pitch;
    }
    EXPECT_NEAR(total, 0.75f, 1e-6f);
    EXPECT_NEAR(cameraPitchUp(), 0.75f, 1e-3f);
    EXPECT_EQ(look.verticalRecoil, 0.0f);
}

TEST_F(MouseLookTest, HorizontalRecoilShakesWithTheDrawnSign) {
    look.horizontalRecoil = 1.0f;
    MouseLook::Inputs in = inputs({0, 0}, 2340, 1080, 0.1f);
    in.recoilSignDraw = -1;
    EXPECT_NEAR(look.LookRotation(*body, *camera, in).yaw, -1.0f, 1e-6f);
    // A draw of 0 counts as positive, and the 0.1 s frame before has reduced the strength from 1.0
    // to 0.9.
    in.recoilSignDraw = 0;
    EXPECT_NEAR(look.LookRotation(*body, *camera, in).yaw, 0.9f, 1e-6f);
}

// The assistance is a fixed angle per call, not scaled by frame time and not used up, so three
// calls add up to 6 and -9 degrees.
TEST_F(MouseLookTest, AssistedAimAddsEveryFrameUntilSetAgain) {
    look.setAssistedAim(2.0f, -3.0f);
    for (int i = 0; i < 3; ++i) {
        const MouseLook::Turn turn = look.LookRotation(*body, *camera, inputs({0, 0}));
        EXPECT_FLOAT_EQ(turn.pitch, 2.0f);
        EXPECT_FLOAT_EQ(turn.yaw, -3.0f);
    }
    EXPECT_NEAR(cameraPitchUp(), 6.0f, 1e-3f);
    EXPECT_NEAR(bodyYawRight(), -9.0f, 1e-3f);
    look.setAssistedAim(0, 0);
    EXPECT_EQ(look.LookRotation(*body, *camera, inputs({0, 0})).pitch, 0.0f);
}

TEST_F(MouseLookTest, PitchStaysWithinTheLimits) {
    // One full-height drag asks for 118.8 degrees, so the first call already passes the limit and
    // the rest must not accumulate beyond it.
    for (int i = 0; i < 10; ++i)
        look.LookRotation(*body, *camera, inputs({0, 1080}));
    EXPECT_NEAR(cameraPitchUp(), 90.0f, 1e-2f);
    for (int i = 0; i < 20; ++i)
        look.LookRotation(*body, *camera, inputs({0, -1080}));
    EXPECT_NEAR(cameraPitchUp(), -90.0f, 1e-2f);
    // Custom limits.
    look.MinimumX = -30;
    look.MaximumX = 45;
    // Even an update without a drag applies the limits again, which brings the view from -90 up to
    // -45.
    look.LookRotation(*body, *camera, inputs({0, 0}));
    EXPECT_NEAR(cameraPitchUp(), -45.0f,
                1e-2f);  // looking down 45° is pitch +45 in the limits
}

// The share per frame is deltaTime / smoothTime = 0.02 / 0.1 = 0.2. Of a 10 degree target that
// gives 2, then 2 + 0.2 * 8 = 3.6, then 3.6 + 0.2 * 6.4 = 4.88.
TEST_F(MouseLookTest, SmoothingCoversAFifthOfTheRemainingTurnPerFrame) {
    look.smooth = true;
    MouseLook::Inputs in = inputs({0, 0}, 2340, 1080, 0.02f);
    in.smoothTime = 0.1f;
    look.setAssistedAim(0, 10.0f);  // one frame adds 10° of yaw to the target
    look.LookRotation(*body, *camera, in);
    EXPECT_NEAR(bodyYawRight(), 2.0f, 1e-3f);
    // Stops the target from moving another 10 degrees per call, so the next calls only close the
    // remaining gap.
    look.setAssistedAim(0, 0);
    look.LookRotation(*body, *camera, in);
    EXPECT_NEAR(bodyYawRight(), 3.6f, 1e-3f);
    look.LookRotation(*body, *camera, in);
    EXPECT_NEAR(bodyYawRight(), 4.88f, 1e-3f);
}

TEST_F(MouseLookTest, DamagedSettingsDoNotBreakTheView) {
    look.smooth = true;
    MouseLook::Inputs in = inputs({50, 50});
    in.sensitivity = std::numeric_limits<float>::infinity();
    in.smoothTime = 0.0f;  // would divide by zero
    look.LookRotation(*body, *camera, in);
    const glm::quat q = body->localRotation();
    EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w));
    in.sensitivity = 1.0f;
    look.LookRotation(*body, *camera, in);  // smoothing time 0: turns at once
    // 50 * 0.11 = 5.5 is this call's turn alone, so the update with infinite sensitivity must have
    // added no yaw.
    EXPECT_NEAR(bodyYawRight(), 5.5f, 1e-3f);
}

TEST_F(MouseLookTest, EveryUpdateReleasesTheCursorFlags) {
    EXPECT_TRUE(look.lockCursor);
    // Locks the cursor beforehand, so the final check proves that the update itself released it.
    Input::cursorLocked(true);
    look.LookRotation(*body, *camera, inputs({0, 0}));
    EXPECT_FALSE(look.lockCursor);
    EXPECT_FALSE(look.m_cursorIsLocked);
    EXPECT_FALSE(Input::cursorLocked());
}

}  // namespace
}  // namespace zt
