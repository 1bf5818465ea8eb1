// The touch controls with injected touch lists and real touches through the UI: the look field, the
// buttons' pulses and holds, the stick's mapping, and the hub's one snapshot per frame from touches,
// keys and the mouse alike.
#include <gtest/gtest.h>

#include <cmath>

#include "match/InputPause.h"
#include "platform/core/MathUtil.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/ui/UiFactory.h"
#include "platform/ui/UiFixture.h"
#include "player/MobileInputSwitch.h"
#include "player/MouseLook.h"
#include "settings/SettingsManager.h"
#include "support/LogCapture.h"

namespace zt {
namespace {

Touch touch(int id, glm::vec2 p, TouchPhase phase, glm::vec2 delta = glm::vec2(0)) {
    return Touch{id, p, delta, phase, false};
}

// --- the look field, on exact touch lists ------------------------------------------------------------

class TouchFieldTest : public ::testing::Test, public test::UiFixture {
  protected:
    TouchFieldTest() : UiFixture(1000, 500) {
        field = GameObject::create("Look")->addComponent<FixedTouchField>();
    }
    void frame(std::vector<Touch> touches) {
        input->injectTouches(std::move(touches));
        engine.step();
    }
    FixedTouchField* field = nullptr;
};

TEST_F(TouchFieldTest, TracksOneFingerFromTheRightHalfUntilItEnds) {
    // Two fingers begin on the right half together: the first in the list is tracked.
    frame({touch(3, {700, 100}, TouchPhase::began), touch(4, {800, 100}, TouchPhase::began)});
    EXPECT_TRUE(field->Pressed);
    EXPECT_EQ(field->touchId, 3);
    EXPECT_EQ(field->TouchDist, glm::vec2(0));  // nothing in the frame tracking starts
    frame(
        {touch(3, {710, 100}, TouchPhase::moved, {10, 0}), touch(4, {850, 100}, TouchPhase::moved, {50, 0})});
    EXPECT_EQ(field->TouchDist, glm::vec2(10, 0));
    // Its last movement counts in the frame it ends; the next frame reports nothing.
    frame(
        {touch(3, {715, 104}, TouchPhase::ended, {5, 4}), touch(4, {860, 100}, TouchPhase::moved, {10, 0})});
    EXPECT_EQ(field->TouchDist, glm::vec2(5, 4));
    EXPECT_FALSE(field->Pressed);
    frame({touch(4, {870, 100}, TouchPhase::moved, {10, 0})});
    EXPECT_EQ(field->TouchDist, glm::vec2(0));
    EXPECT_FALSE(field->Pressed);  // finger 4 did not begin now: it is never taken
}

TEST_F(TouchFieldTest, LeftHalfAndTheMiddleLineNeverLook) {
    frame({touch(1, {500, 100}, TouchPhase::began), touch(2, {200, 100}, TouchPhase::began)});
    EXPECT_FALSE(field->Pressed);
    frame({touch(2, {800, 100}, TouchPhase::moved, {600, 0})});  // moving across does not count
    EXPECT_FALSE(field->Pressed);
    frame({touch(5, {500.5f, 100}, TouchPhase::began)});
    EXPECT_TRUE(field->Pressed);
}

TEST_F(TouchFieldTest, ACancelledFingerLetsGoLikeAnEndedOne) {
    frame({touch(1, {700, 100}, TouchPhase::began)});
    frame({touch(1, {700, 100}, TouchPhase::canceled, {3, 3})});
    EXPECT_FALSE(field->Pressed);
    // The next finger may get the same id; beginning on the left half it never looks.
    frame({touch(1, {100, 100}, TouchPhase::began)});
    frame({touch(1, {140, 100}, TouchPhase::moved, {40, 0})});
    EXPECT_FALSE(field->Pressed);
    EXPECT_EQ(field->TouchDist, glm::vec2(0));
}

// --- the hub on a real control canvas ----------------------------------------------------------------

class HubTest : public ::testing::Test, public test::UiFixture {
  protected:
    HubTest() : UiFixture(2340, 1080) {
        InputPause::paused = false;
        ConstructionScope scope;  // as a template builds it: hooks run once the fields are set
        canvas = ui::createCanvas("Controls");
        GameObject* stickArea = ui::createImage(canvas, "StickArea", {1, 1, 1, 0})->gameObject();
        ui::placeAt(stickArea, {0, 0}, {0, 0}, {1000, 800}, {0, 0});
        ui::Image* bg = ui::createImage(stickArea, "Background", {1, 1, 1, 0.3f});
        ui::placeAt(bg->gameObject(), {0, 0}, {0, 0}, {400, 400});
        ui::Image* handle = ui::createImage(bg->gameObject(), "Handle", {1, 1, 1, 0.8f});
        ui::placeAt(handle->gameObject(), {0.5f, 0.5f}, {0, 0}, {150, 150});
        GameObject* look = GameObject::create("Look", canvas);
        auto* stick = stickArea->addComponent<FloatingJoystick>();
        stick->background = bg->rectTransform();
        stick->handle = handle->rectTransform();
        stick->handleRange = 0.5f;

        auto button = [&](const char* name, glm::vec2 pos) {
            ui::Image* img = ui::createImage(canvas, name, {1, 1, 1, 0.5f});
            ui::placeAt(img->gameObject(), {0, 0}, pos, {150, 150});
            return img->gameObject()->addComponent<FixedButton>();
        };
        hub = canvas->addComponent<MobileInputSwitch>();
        hub->joystick = stick;
        // Made after the hub, so it ticks after it: the hub must still copy this frame's drag.
        hub->fixedTouchfield = look->addComponent<FixedTouchField>();
        hub->jumpButton = button("Jump", jumpAt);
        hub->shotButton = button("Shot", shotAt);
        hub->reloadButton = button("Reload", reloadAt);
        hub->changeWeaponButton = button("Change", {1500, 600});
        hub->aimButton = button("Aim", {1700, 600});
    }
    void SetUp() override { engine.step(); }
    static constexpr glm::vec2 jumpAt{2100, 200}, shotAt{1900, 400}, reloadAt{1500, 400};
    GameObject* canvas = nullptr;
    MobileInputSwitch* hub = nullptr;
};

TEST_F(HubTest, ATapIsOnePressInOneFrameAndAHoldLastsUntilRelease) {
    fingerDown(1, reloadAt);
    engine.step();
    EXPECT_TRUE(MobileInputSwitch::instance()->reloadButtonDown);
    EXPECT_FALSE(hub->reloadButton->down());  // cleared at the end of the frame; the copy holds
    fingerUp(1, reloadAt);
    engine.step();
    EXPECT_FALSE(hub->reloadButtonDown);
    engine.step();
    EXPECT_FALSE(hub->reloadButtonDown);

    // Holding fire, sliding off the button and releasing elsewhere still ends the hold.
    fingerDown(2, shotAt);
    engine.run(3);
    EXPECT_TRUE(hub->shotButtonPressed);
    EXPECT_FALSE(hub->jumpButtonDown);
    fingerMove(2, {1200, 900});
    engine.step();
    EXPECT_TRUE(hub->shotButtonPressed);
    fingerUp(2, {1200, 900});
    engine.step();
    EXPECT_FALSE(hub->shotButtonPressed);
    // The finger began on the right half: it also looked, as the look field is the whole right half.
}

TEST_F(HubTest, TheLookDragIsThisFramesEvenWhenTheFieldTicksAfterTheHub) {
    const auto drag = [&] { return hub->rightScreenAxis; };
    const auto near = [](glm::vec2 a, glm::vec2 b) { return glm::length(a - b) < 1e-3f; };
    fingerDown(5, {1300, 900});
    engine.step();
    EXPECT_TRUE(near(drag(), {0, 0}));  // tracking starts
    fingerMove(5, {1340, 880});
    engine.step();
    EXPECT_TRUE(near(drag(), {40, -20}));
    engine.step();
    EXPECT_TRUE(near(drag(), {0, 0}));
    fingerMove(5, {1330, 885});
    fingerUp(5, {1330, 885});
    engine.step();
    EXPECT_TRUE(near(drag(), {-10, 5}));  // the last movement counts in the frame it ends
    engine.step();
    EXPECT_TRUE(near(drag(), {0, 0}));
}

TEST_F(HubTest, StickMapsTheFingerOffsetTwiceAndClampsToOne) {
    EXPECT_EQ(hub->leftScreenAxis, glm::vec2(0));
    EXPECT_FALSE(hub->joystick->background->gameObject()->activeSelf());
    const glm::vec2 start{500, 400};
    fingerDown(1, start);
    engine.step();
    auto* bg = hub->joystick->background.get();
    EXPECT_TRUE(bg->gameObject()->activeSelf());
    glm::vec3 c[4];
    bg->worldCorners(c);
    EXPECT_NEAR((c[0].x + c[2].x) / 2, start.x, 0.5);  // centred on the finger
    EXPECT_NEAR((c[0].y + c[2].y) / 2, start.y, 0.5);
    // Half the background is 200 px: 50 px right is d = 100, input 0.5; the handle goes 0.5 x 200 x 0.5.
    struct Case {
        glm::vec2 offset, input;
    };
    for (const Case k : {Case{{50, 0}, {0.5f, 0}}, Case{{0, -25}, {0, -0.25f}}, Case{{100, 0}, {1, 0}},
                         Case{{300, 400}, {0.6f, 0.8f}}}) {
        fingerMove(1, start + k.offset);
        engine.step();
        EXPECT_NEAR(hub->leftScreenAxis.x, k.input.x, 1e-3) << k.offset.x << "," << k.offset.y;
        EXPECT_NEAR(hub->leftScreenAxis.y, k.input.y, 1e-3) << k.offset.x << "," << k.offset.y;
        EXPECT_NEAR(hub->joystick->handle->anchoredPosition().x, k.input.x * 200 * 0.5f, 1e-2);
    }
    fingerUp(1, start);
    engine.step();
    EXPECT_EQ(hub->leftScreenAxis, glm::vec2(0));
    EXPECT_FALSE(bg->gameObject()->activeSelf());
}

TEST_F(HubTest, TheRingStaysInsideTheStickAreaAndTheInputStillCountsFromTheFinger) {
    // The area is 1000 x 800 at the bottom left, the ring 400 across: its centre keeps 200 from each edge.
    struct Case {
        glm::vec2 finger, ring;
    };
    for (const Case k : {Case{{500, 400}, {500, 400}}, Case{{500, 790}, {500, 600}},
                         Case{{10, 10}, {200, 200}}, Case{{990, 700}, {800, 600}}}) {
        SCOPED_TRACE(testing::Message() << k.finger.x << "," << k.finger.y);
        fingerDown(1, k.finger);
        engine.step();
        glm::vec3 c[4];
        hub->joystick->background->worldCorners(c);
        EXPECT_NEAR((c[0].x + c[2].x) / 2, k.ring.x, 0.5);
        EXPECT_NEAR((c[0].y + c[2].y) / 2, k.ring.y, 0.5);
        // 50 px right of where the finger went down is half deflection, wherever the ring was drawn.
        fingerMove(1, k.finger + glm::vec2(50, 0));
        engine.step();
        EXPECT_NEAR(hub->leftScreenAxis.x, 0.5f, 1e-3);
        EXPECT_NEAR(hub->leftScreenAxis.y, 0.0f, 1e-3);
        fingerUp(1, k.finger);
        engine.step();
    }
}

TEST_F(HubTest, KeysFeedTheSameFieldsOncePerFrame) {
    key(SDL_SCANCODE_W, true);
    key(SDL_SCANCODE_D, true);
    key(SDL_SCANCODE_SPACE, true);
    engine.step();
    EXPECT_NEAR(hub->leftScreenAxis.x, 0.7071f, 1e-3);
    EXPECT_NEAR(hub->leftScreenAxis.y, 0.7071f, 1e-3);
    EXPECT_TRUE(hub->jumpButtonDown);
    engine.step();
    EXPECT_FALSE(hub->jumpButtonDown);  // held, not pressed again
    // The jump key and a tap on the jump button in the same frame are one press.
    key(SDL_SCANCODE_SPACE, false);
    engine.step();
    key(SDL_SCANCODE_SPACE, true);
    fingerDown(1, jumpAt);
    engine.step();
    EXPECT_TRUE(hub->jumpButtonDown);
    key(SDL_SCANCODE_R, true);
    key(SDL_SCANCODE_Q, true);
    engine.step();
    EXPECT_FALSE(hub->jumpButtonDown);
    EXPECT_TRUE(hub->reloadButtonDown);
    EXPECT_TRUE(hub->changeWeaponButtonDown);
    // The keyboard and the stick together stay within length 1.
    fingerDown(2, {500, 400});
    engine.step();
    fingerMove(2, {600, 400});
    engine.step();
    EXPECT_LE(glm::length(hub->leftScreenAxis), 1.0001f);
}

TEST_F(HubTest, AClickOnTheViewCapturesTheMouseForLookingAndFiring) {
    // The mouse on the fire button is a finger: it presses the button and does not capture.
    mouseButton(SDL_BUTTON_LEFT, true, shotAt);
    engine.step();
    EXPECT_TRUE(hub->shotButtonPressed);
    EXPECT_FALSE(Input::mouseLook());
    mouseButton(SDL_BUTTON_LEFT, false, shotAt);
    engine.step();
    EXPECT_FALSE(hub->shotButtonPressed);

    // A click on the view captures it and does nothing else, however long it is held; from the next
    // press on the mouse looks, fires and aims.
    mouseButton(SDL_BUTTON_LEFT, true, {1400, 900});
    engine.step();
    EXPECT_TRUE(Input::mouseLook());
    EXPECT_FALSE(hub->shotButtonPressed) << "the capturing click fired";
    engine.step();
    EXPECT_FALSE(hub->shotButtonPressed) << "the capturing click, held, fired";
    mouseButton(SDL_BUTTON_LEFT, false, {1400, 900});
    engine.step();
    mouseMove({1410, 900}, {12, -4});
    mouseButton(SDL_BUTTON_LEFT, true, {1410, 900});
    mouseButton(SDL_BUTTON_RIGHT, true, {1410, 900});
    engine.step();
    EXPECT_EQ(hub->mouseLookCounts, glm::vec2(12, 4));
    EXPECT_EQ(hub->rightScreenAxis, glm::vec2(0)) << "the mouse is no touch drag";
    EXPECT_TRUE(hub->shotButtonPressed);
    EXPECT_TRUE(hub->aimButtonDown);
    engine.step();
    EXPECT_EQ(hub->mouseLookCounts, glm::vec2(0));
    EXPECT_TRUE(hub->shotButtonPressed);
    EXPECT_FALSE(hub->aimButtonDown);

    // Escape frees it; a paused game does too.
    key(SDL_SCANCODE_ESCAPE, true);
    engine.step();
    EXPECT_FALSE(Input::mouseLook());
    EXPECT_FALSE(hub->shotButtonPressed);  // the held left button no longer fires
    input->mouseLook(true);
    InputPause::paused = true;
    engine.step();
    EXPECT_FALSE(Input::mouseLook());
    InputPause::paused = false;
}

TEST_F(HubTest, TheMouseTurnsAFixedAnglePerCountBothWaysAtAnyWindowSize) {
    GameObject* body = GameObject::create("Body");
    GameObject* head = GameObject::create("Head", body);
    SettingsManager::inputSensitivity = 2.0f;
    input->mouseLook(true);
    const float expected = 30 * 2.0f * MouseLook{}.mouseDegreesPerCount;
    for (const glm::ivec2 size : {glm::ivec2(1280, 720), glm::ivec2(1920, 1080), glm::ivec2(800, 1280)}) {
        Screen::size(size.x, size.y);
        MouseLook look;
        look.lookAimSensitivity = 1.0f;
        look.smooth = true;  // eases touch only: the mouse turns at once
        body->localRotation(glm::quat(1, 0, 0, 0));
        head->localRotation(glm::quat(1, 0, 0, 0));
        look.Init(*body, *head);
        mouseMove({1000, 500}, {30, -30});  // right and up
        engine.step();
        look.LookRotation(*body, *head);
        const glm::vec3 bodyForward = body->localRotation() * kForward;
        EXPECT_NEAR(glm::degrees(std::atan2(bodyForward.x, bodyForward.z)), expected, 1e-3f) << size.x;
        EXPECT_NEAR(glm::degrees(std::asin((head->localRotation() * kForward).y)), expected, 1e-3f) << size.x;
    }
    input->mouseLook(false);
    SettingsManager::inputSensitivity = SettingsManager::defaultInputSensitivity;
}

TEST_F(HubTest, AFingerCancelledByAFocusLossLeavesNoControlHeld) {
    fingerDown(1, {1400, 900});  // looking
    fingerDown(2, shotAt);       // and firing
    engine.step();
    ASSERT_TRUE(hub->fixedTouchfield->Pressed);
    ASSERT_TRUE(hub->shotButtonPressed);
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    input->inject(focus);
    engine.run(2);
    EXPECT_FALSE(hub->fixedTouchfield->Pressed);
    EXPECT_FALSE(hub->shotButtonPressed);
    // The next finger gets a freed id; landing on the left half it walks and never steers the view.
    fingerDown(3, {300, 300});
    engine.step();
    fingerMove(3, {360, 300});
    engine.step();
    EXPECT_EQ(hub->rightScreenAxis, glm::vec2(0));
    EXPECT_FALSE(hub->fixedTouchfield->Pressed);
}

}  // namespace
}  // namespace zt
