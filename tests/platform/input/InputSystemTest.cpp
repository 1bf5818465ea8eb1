// The per-frame input snapshot: touch phases and deltas from SDL finger events, the mouse as a finger,
// mirrored events dropped, mouse look, keys, and focus loss.
#include <gtest/gtest.h>

#include "platform/input/Input.h"
#include "platform/ui/UiFixture.h"

namespace zt {
namespace {

// Events queued by the helpers stay pending until engine.step(), which folds them into one
// snapshot; the checks after it read that snapshot. touches() returns a reference to the input
// system's own list, so each test asks again after a step instead of keeping an element.
class InputTest : public ::testing::Test, public test::UiFixture {
  protected:
    InputTest() : UiFixture(1000, 500) {}
    const std::vector<Touch>& touches() const { return input->touches(); }
};

TEST_F(InputTest, AFingerBeginsMovesRestsAndEndsWithItsDeltas) {
    fingerDown(5, {600, 100});
    engine.step();
    // An ASSERT, because indexing an empty list in the next lines would be undefined behaviour.
    ASSERT_EQ(touches().size(), 1u);
    EXPECT_EQ(touches()[0].phase, TouchPhase::began);
    // SDL's finger id 5 is not passed on: the first contact gets the smallest free id, 0.
    EXPECT_EQ(touches()[0].fingerId, 0);
    EXPECT_NEAR(touches()[0].position.x, 600, 1e-3);
    EXPECT_NEAR(touches()[0].position.y, 100, 1e-3);
    EXPECT_EQ(touches()[0].deltaPosition, glm::vec2(0));

    fingerMove(5, {610, 95});
    fingerMove(5, {630, 90});  // two moves in one frame add up
    engine.step();
    EXPECT_EQ(touches()[0].phase, TouchPhase::moved);
    // Measured from the last snapshot, not the last event: 630 - 600 = 30 and 90 - 100 = -10.
    EXPECT_NEAR(touches()[0].deltaPosition.x, 30, 1e-3);
    EXPECT_NEAR(touches()[0].deltaPosition.y, -10, 1e-3);

    engine.step();
    EXPECT_EQ(touches()[0].phase, TouchPhase::stationary);
    EXPECT_EQ(touches()[0].deltaPosition, glm::vec2(0));

    // The lift carries a position of its own, so an ended touch can still have a delta: 640 - 630
    // = 10.
    fingerUp(5, {640, 90});
    engine.step();
    EXPECT_EQ(touches()[0].phase, TouchPhase::ended);
    EXPECT_NEAR(touches()[0].deltaPosition.x, 10, 1e-3);

    engine.step();
    EXPECT_TRUE(touches().empty());
}

// Down and up arrive before the same step, yet the end is held back one frame, so a reader polling
// once per frame sees both phases. Id 0 stays taken until the ended touch has been reported.
TEST_F(InputTest, AQuickTapIsReportedOverTwoFramesAndIdsAreReused) {
    fingerDown(1, {100, 100});
    fingerUp(1, {100, 100});
    fingerDown(2, {800, 100});
    engine.step();
    ASSERT_EQ(touches().size(), 2u);
    EXPECT_EQ(touches()[0].phase, TouchPhase::began);
    EXPECT_EQ(touches()[0].fingerId, 0);
    EXPECT_EQ(touches()[1].fingerId, 1);
    engine.step();
    ASSERT_EQ(touches().size(), 2u);
    EXPECT_EQ(touches()[0].phase, TouchPhase::ended);
    EXPECT_EQ(touches()[1].phase, TouchPhase::stationary);
    // Finger 0 is free again: the next finger takes it.
    fingerDown(3, {300, 300});
    engine.step();
    ASSERT_EQ(touches().size(), 2u);
    // The list keeps order of arrival, not of id: finger 2 now comes first with id 1, and the
    // newcomer follows with id 0. An index must not be used as a finger id.
    EXPECT_EQ(touches()[1].fingerId, 0);
}

TEST_F(InputTest, MirroredEventsAreDroppedSoEachContactCountsOnce) {
    // A real touch and the mouse event SDL makes of it; a mouse click and the touch SDL makes of it.
    fingerDown(9, {200, 200});
    SDL_Event mirroredMouse{};
    mirroredMouse.type = SDL_MOUSEBUTTONDOWN;
    mirroredMouse.button.which = SDL_TOUCH_MOUSEID;
    mirroredMouse.button.button = SDL_BUTTON_LEFT;
    input->inject(mirroredMouse);
    mouseButton(SDL_BUTTON_LEFT, true, {700, 300});
    SDL_Event mirroredTouch{};
    mirroredTouch.type = SDL_FINGERDOWN;
    mirroredTouch.tfinger.touchId = SDL_MOUSE_TOUCHID;
    // SDL gives finger positions as fractions measured from the top left. On the 1000 by 500
    // screen, with y up, this is 0.7 * 1000 = 700 and (1 - 0.4) * 500 = 300, the very point of the
    // click.
    mirroredTouch.tfinger.x = 0.7f;
    mirroredTouch.tfinger.y = 0.4f;
    input->inject(mirroredTouch);
    engine.step();
    // Four events, two contacts: only the real touch and the real click remain.
    ASSERT_EQ(touches().size(), 2u);
    EXPECT_FALSE(touches()[0].fromMouse);
    EXPECT_TRUE(touches()[1].fromMouse);
    EXPECT_NEAR(touches()[1].position.x, 700, 1.0);
    EXPECT_TRUE(Input::mouseButtonDown(MouseButton::left));

    mouseMove({720, 310});
    engine.step();
    EXPECT_EQ(touches()[1].phase, TouchPhase::moved);
    EXPECT_NEAR(touches()[1].deltaPosition.x, 20, 1.0);
    // mouseButtonDown holds for the one snapshot that saw the press, mouseButton for as long as
    // the button is held.
    EXPECT_FALSE(Input::mouseButtonDown(MouseButton::left));
    EXPECT_TRUE(Input::mouseButton(MouseButton::left));

    mouseButton(SDL_BUTTON_LEFT, false, {720, 310});
    engine.step();
    EXPECT_EQ(touches()[1].phase, TouchPhase::ended);
    EXPECT_TRUE(Input::mouseButtonUp(MouseButton::left));
}

TEST_F(InputTest, MouseLookReportsMovementInsteadOfAFinger) {
    mouseButton(SDL_BUTTON_LEFT, true, {700, 300});
    engine.step();
    ASSERT_EQ(touches().size(), 1u);
    input->mouseLook(true);  // lifts the mouse's finger
    engine.step();
    ASSERT_EQ(touches().size(), 1u);
    EXPECT_EQ(touches()[0].phase, TouchPhase::ended);

    mouseMove({710, 300}, {7, -3});
    mouseMove({715, 300}, {5, 2});
    // In look mode a release and a new press still update the button state, but must not start a
    // finger.
    mouseButton(SDL_BUTTON_LEFT, false, {715, 300});
    mouseButton(SDL_BUTTON_LEFT, true, {715, 300});
    engine.step();
    EXPECT_TRUE(touches().empty());
    // The sum of the relative motions, with y flipped: 7 + 5 = 12 and -(-3 + 2) = 1. The pointer's
    // positions, 700 to 715, would have given 15.
    EXPECT_EQ(Input::mouseLookDelta(), glm::vec2(12, 1));  // y up
    EXPECT_TRUE(Input::mouseButton(MouseButton::left));
    engine.step();
    EXPECT_EQ(Input::mouseLookDelta(), glm::vec2(0));

    input->mouseLook(false);
    mouseMove({730, 300}, {15, 0});
    engine.step();
    EXPECT_EQ(Input::mouseLookDelta(), glm::vec2(0));
}

TEST_F(InputTest, KeysHaveOneDownAndOneUpPerPressAndRepeatsOnlyForEditing) {
    key(SDL_SCANCODE_W, true);
    engine.step();
    EXPECT_TRUE(Input::keyDown(KeyCode::w));
    EXPECT_TRUE(Input::key(KeyCode::w));
    key(SDL_SCANCODE_W, true, true);  // auto-repeat
    engine.step();
    EXPECT_FALSE(Input::keyDown(KeyCode::w));
    // A repeat shows up in keyPresses but not in keyDown, so holding a key triggers a game action
    // once while text editing keeps repeating.
    EXPECT_EQ(Input::keyPresses(), std::vector<KeyCode>{KeyCode::w});
    key(SDL_SCANCODE_W, false);
    engine.step();
    EXPECT_TRUE(Input::keyUp(KeyCode::w));
    EXPECT_FALSE(Input::key(KeyCode::w));

    // Down and up inside one frame still counts as a press.
    key(SDL_SCANCODE_SPACE, true);
    key(SDL_SCANCODE_SPACE, false);
    engine.step();
    EXPECT_TRUE(Input::keyDown(KeyCode::space));
    // key() gives the state after all the frame's events, so code that polls it alone misses so
    // short a press.
    EXPECT_FALSE(Input::key(KeyCode::space));
}

TEST_F(InputTest, LosingFocusCancelsTouchesAndReleasesEverything) {
    fingerDown(1, {100, 100});
    key(SDL_SCANCODE_A, true);
    engine.step();
    // Switched on so that the focus loss has a look mode to end.
    input->mouseLook(true);
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    input->inject(focus);
    engine.step();
    ASSERT_EQ(touches().size(), 1u);
    EXPECT_EQ(touches()[0].phase, TouchPhase::canceled);
    // No key-up event was sent; the release comes from the focus loss itself.
    EXPECT_TRUE(Input::keyUp(KeyCode::a));
    EXPECT_FALSE(Input::key(KeyCode::a));
    EXPECT_FALSE(Input::mouseLook());
    engine.step();
    EXPECT_TRUE(touches().empty());
}

TEST_F(InputTest, OneSnapshotPerFrameWhoeverAsksFirst) {
    fingerDown(1, {100, 100});
    engine.step();
    // Events arriving during a frame wait for the next snapshot, even if someone asks again.
    fingerMove(1, {150, 100});
    // This frame already has its snapshot, so the call changes nothing and the move stays queued
    // for the next step.
    input->ensureFrame();
    EXPECT_EQ(touches()[0].phase, TouchPhase::began);
    engine.step();
    EXPECT_EQ(touches()[0].phase, TouchPhase::moved);
}

TEST_F(InputTest, InjectedTouchListsReplaceOneSnapshot) {
    fingerDown(1, {100, 100});
    // The injected list stands in for the whole snapshot, hiding the real finger, and its id 4 is
    // kept as given.
    input->injectTouches({Touch{4, {900, 10}, {3, 4}, TouchPhase::moved, false}});
    engine.step();
    ASSERT_EQ(touches().size(), 1u);
    EXPECT_EQ(touches()[0].fingerId, 4);
    engine.step();
    ASSERT_EQ(touches().size(), 1u);  // the real finger is still tracked
    EXPECT_EQ(touches()[0].fingerId, 0);
}

}  // namespace
}  // namespace zt
