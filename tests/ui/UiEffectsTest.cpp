// The UI effects and helpers: the tweener's kinds and directions, the blur's 60 steps in real time,
// the wait indicator, drag-to-rotate, the hit filter, the billboard and the minimap camera; and the
// canvas-group switches modal screens use.
#include <gtest/gtest.h>

#include <set>

#include "match/Character.h"
#include "match/UtilityFun.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/anim/Animator.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/tween/TweenSystem.h"
#include "platform/ui/UiFactory.h"
#include "platform/ui/UiFixture.h"
#include "support/LogCapture.h"
#include "ui/BlurShaderAnimation.h"
#include "ui/ClickAndRotate.h"
#include "ui/IgnoreUiRaycastWhenInactive.h"
#include "ui/LookAtCamera.h"
#include "ui/MiniMapCamera.h"
#include "ui/Tweener.h"
#include "ui/WaitAnimation.h"

namespace zt {
namespace {

// Drives the UI components through a headless-style loop: each test builds elements on one canvas,
// steps the engine by fixed frames and compares transforms, alphas or flags with values worked out
// by hand. The base fixture supplies the canvas, the tween system, a way to run for a given time
// and a ready-made tweener. The blur tests derive from it only to choose other frame lengths,
// since how many fade steps fall within one frame is what they examine. Helpers that add
// components with settings do so inside a ConstructionScope, so the settings must be assigned
// before the helper returns.
class UiEffectsTest : public ::testing::Test, public test::UiFixture {
  protected:
    // The default frame of 0.05 s makes the tweener's 0.5 s duration exactly 10 frames, so halves
    // and ends fall on frame boundaries. The tweens are installed before any test can start one.
    explicit UiEffectsTest(double frameTime = 0.05) : UiFixture(2340, 1080, frameTime) {
        installTweens(engine);
        canvas = ui::createCanvas("Canvas");
    }
    // Rounds to the nearest whole frame, because a quotient such as 0.15 / 0.05 can land just
    // below 3 in floating point, and plain truncation would then run one frame too few.
    void seconds(double s) { engine.run(static_cast<uint64_t>(std::lround(s / engine.config().frameTime))); }
    /// A tweener on a fresh element, with its fields set before its hooks run.
    Tweener* tweener(tweenType type, glm::vec3 from, glm::vec3 to, bool playOnEnable = false) {
        // The scope ends only on return, so the enable hook finds `playOnEnable` and the end
        // values already set; without it the hook would run on the defaults.
        ConstructionScope scope;
        GameObject* e = ui::createElement(canvas, "Tweened");
        // The position (100, 200) is the rest place that the oscillating move test measures
        // against.
        ui::placeAt(e, {0.5f, 0.5f}, {100, 200}, {50, 50});
        auto* t = e->addComponent<Tweener>();
        t->type = type;
        t->from = from;
        t->to = to;
        t->duration = 0.5f;
        t->playOnEnable = playOnEnable;
        return t;
    }
    test::LogCapture logs;
    GameObject* canvas = nullptr;
};

TEST_F(UiEffectsTest, ScaleTweenBackwardsJumpsToTheEndThenShrinksAndCompletes) {
    Tweener* t = tweener(tweenType::scale, glm::vec3(0), glm::vec3(1));
    GameObject* e = t->gameObject();
    int done = 0;
    // Passing false plays from `to` back to `from`: the scale starts at 1, is 0.5 after 5 of the
    // 10 frames, and reaches 0 at the tenth, when the action runs.
    t->startTween([&] { ++done; }, false);
    EXPECT_EQ(e->localScale(), glm::vec3(1));  // at `to` at once
    seconds(0.25);
    EXPECT_NEAR(e->localScale().x, 0.5f, 1e-4);
    seconds(0.25);
    EXPECT_EQ(e->localScale(), glm::vec3(0));
    EXPECT_EQ(done, 1);
    // Forwards, with no action.
    t->startTween({}, true);
    seconds(0.5);
    EXPECT_EQ(e->localScale(), glm::vec3(1));
    // Still 1: the second run was given an empty action, and must not call the one left from the
    // first.
    EXPECT_EQ(done, 1);
}

TEST_F(UiEffectsTest, RestartingReplacesTheRunningTween) {
    Tweener* t = tweener(tweenType::scale, glm::vec3(0), glm::vec3(1));
    int closed = 0, opened = 0;
    t->startTween([&] { ++closed; }, false);
    seconds(0.2);
    t->startTween([&] { ++opened; }, true);  // the scene loaded before the close finished
    // Long enough for both tweens to have finished, so a replaced tween that was still alive would
    // have shown up in `closed`.
    seconds(1);
    EXPECT_EQ(t->gameObject()->localScale(), glm::vec3(1));
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(closed, 0);
}

TEST_F(UiEffectsTest, OscillatingMoveBobsAboveTheElementWhicheverWayItIsPlayed) {
    for (bool open : {true, false}) {
        // For this kind `from` and `to` are offsets from the rest position, not places: y runs
        // between 200 + 0 and 200 + 10.
        Tweener* t = tweener(tweenType::oscillatingTranslate, glm::vec3(0), {0, 10, 0});
        auto* rt = t->gameObject()->getComponent<ui::RectTransform>();
        t->startTween({}, open);
        float lo = 1e9f, hi = -1e9f;
        // 40 frames are 2 s, two full bobs of 0.5 s up and 0.5 s down, so both extremes fall on
        // sampled frames.
        for (int i = 0; i < 40; ++i) {
            engine.step();
            lo = std::min(lo, rt->anchoredPosition().y);
            hi = std::max(hi, rt->anchoredPosition().y);
            EXPECT_FLOAT_EQ(rt->anchoredPosition().x, 100);
        }
        EXPECT_NEAR(lo, 200, 1e-3) << open;
        EXPECT_NEAR(hi, 210, 1e-3) << open;
        // Starting again mid-bob bobs about the same place.
        seconds(0.15);
        // The element is 3 frames into a bob here. If the restart took the current height as its
        // rest place, the peak would come out above 210 and the return above 200.
        t->startTween({}, true);
        seconds(0.5);
        EXPECT_NEAR(rt->anchoredPosition().y, 210, 1e-3);
        seconds(0.5);
        EXPECT_NEAR(rt->anchoredPosition().y, 200, 1e-3);
    }
}

TEST_F(UiEffectsTest, OscillatingRotationAndPlayOnEnable) {
    // Nothing calls `startTween` in this test; the enable hook alone sets the rotation going.
    Tweener* t = tweener(tweenType::oscillatingRotate, glm::vec3(0), {0, 0, 30}, true);
    GameObject* e = t->gameObject();
    seconds(0.5);
    EXPECT_NEAR(e->localEulerAngles().z, 30, 1e-2);
    seconds(0.5);
    EXPECT_NEAR(e->localEulerAngles().z, 0, 1e-2);
    // Every enable plays it again from its rest angle.
    e->setActive(false);
    seconds(0.25);
    e->setActive(true);
    // The peak of 30 comes half a second after enabling. A tween that had carried on through the
    // 0.25 s pause would be at 0.75 s by now, already on its way back.
    seconds(0.5);
    EXPECT_NEAR(e->localEulerAngles().z, 30, 1e-2);
}

class BlurTest : public UiEffectsTest {
  protected:
    explicit BlurTest(double frameTime) : UiEffectsTest(frameTime) {}
    BlurShaderAnimation* makeBlur() {
        ConstructionScope scope;
        ui::Image* image = ui::createImage(canvas, "Blur", {1, 1, 1, 1});
        // The image gets a blur material with alpha 0 before the component is added, and `alpha`
        // reads the fade back from that same material.
        image->material(ui::Image::makeBlurMaterial(0));
        auto* blur = image->gameObject()->addComponent<BlurShaderAnimation>();
        blur->alfa = 0.8f;
        blur->duration = 1.0f;
        return blur;
    }
    float alpha(BlurShaderAnimation* b) {
        // The fallback of -1 lies outside the fade's range of 0 to `alfa`, so a missing property
        // cannot pass for a faded-out blur.
        return b->getComponent<ui::Image>()->material()->getFloat("_Alpha", -1);
    }
};

class FastBlurTest : public BlurTest {
  protected:
    // A fade step lasts 1/60 s, which is 4 of these frames, so no two steps share a frame and each
    // value can be observed.
    FastBlurTest() : BlurTest(1.0 / 240) {}
};

TEST_F(FastBlurTest, SixtyStepsOfAlfaOverSixty) {
    BlurShaderAnimation* blur = makeBlur();
    std::vector<float> seen{alpha(blur)};
    // 300 frames are 1.25 s, a quarter of a second beyond the fade, so a step too many would be
    // caught as well.
    for (int i = 0; i < 300; ++i) {
        engine.step();
        if (alpha(blur) != seen.back()) seen.push_back(alpha(blur));
    }
    // The starting 0 plus 60 steps. It must be an ASSERT, since the loop below indexes up to 60.
    ASSERT_EQ(seen.size(), 61u);
    for (int k = 0; k <= 60; ++k)
        EXPECT_NEAR(seen[static_cast<std::size_t>(k)], 0.8f * k / 60, 1e-5) << k;
    EXPECT_EQ(blur->counter(), 60);
    EXPECT_EQ(blur->frames(), 60);
}

class GameRateBlurTest : public BlurTest {
  protected:
    // Here one frame covers two fade steps, so the blur has to advance by more than one step per
    // frame to finish in its second.
    GameRateBlurTest() : BlurTest(1.0 / 30) {}
};

TEST_F(GameRateBlurTest, KeepsRealTimeAtThirtyFramesAndUnderAStoppedClock) {
    engine.time().timeScale(0);  // real time: the fade does not care
    BlurShaderAnimation* blur = makeBlur();
    EXPECT_FLOAT_EQ(alpha(blur), 0);
    engine.run(15);  // half a second
    // After 15 frames 30 of the 60 steps are due, 0.8 x 30 / 60 = 0.4; the tolerance allows being
    // one step out.
    EXPECT_NEAR(alpha(blur), 0.4f, 0.8f / 60 + 1e-5);
    engine.run(15);
    EXPECT_FLOAT_EQ(alpha(blur), 0.8f);
    // Enabling again starts over.
    blur->gameObject()->setActive(false);
    blur->gameObject()->setActive(true);
    EXPECT_FLOAT_EQ(alpha(blur), 0);
    // One frame more than the 30 that make up the fade's second.
    engine.run(31);
    EXPECT_FLOAT_EQ(alpha(blur), 0.8f);
}

TEST_F(UiEffectsTest, WaitAnimationSetsItsSpeedAndDoesNotRestartARunningWait) {
    engine.addSubsystem<AnimationSystem>();
    auto controller = std::make_shared<AnimatorController>();
    controller->parameter("Speed", ParameterType::floatValue, 1).parameter("Start", ParameterType::trigger);
    auto& layer = controller->layer("Base");
    layer.defaultState = "Idle";
    layer.states.push_back({"Idle", "", std::nullopt, 1, "", {}});
    layer.states.push_back({"WaitAnimation", "", std::nullopt, 1, "Speed", {}});
    layer.transitions.push_back(
        {"", "WaitAnimation", {{"Start", ConditionMode::ifTrue, 0}}, false, 1, 0, false});
    GameObject* hud = GameObject::create("Progress");
    auto* animator = hud->addComponent<Animator>(controller);
    auto* wait = hud->addComponent<WaitAnimation>();
    wait->startAnimation(2);
    EXPECT_FLOAT_EQ(animator->getFloat("Speed"), 50);
    engine.step();
    // The second call only tests something if the wait is already running, so the test stops here
    // if the step did not enter the state.
    ASSERT_EQ(animator->currentStateName(0), "WaitAnimation");
    wait->startAnimation(4);
    EXPECT_FLOAT_EQ(animator->getFloat("Speed"), 50);
    // The first transition used up the trigger, and the second call must not set it again.
    EXPECT_FALSE(animator->getTrigger("Start"));
}

TEST_F(UiEffectsTest, DraggingAcrossTheElementSpinsTheObject) {
    GameObject* preview = GameObject::create("Preview");
    ui::Image* area = ui::createImage(canvas, "DragArea", {1, 1, 1, 0});
    area->rectTransform()->stretchToParent();
    auto* spin = area->gameObject()->addComponent<ClickAndRotate>();
    spin->objectToRotate = preview;
    spin->rotateSpeed = 10;
    engine.step();
    // Each touch event gets a frame of its own, so the two moves turn the object by 15 and then 10
    // degrees.
    fingerDown(1, {1000, 500});
    engine.step();
    fingerMove(1, {1030, 500});  // past the drag threshold: 30 px in one move
    engine.step();
    fingerMove(1, {1050, 500});
    engine.step();
    fingerUp(1, {1050, 500});
    engine.step();
    // 10 degrees per pixel per second, 0.05 s frames: (30 + 20) x 10 x 0.05 = 25 degrees about y.
    EXPECT_NEAR(preview->localEulerAngles().y, 25, 1e-3);
}

TEST_F(UiEffectsTest, InactiveElementsRefuseHits) {
    ui::Image* image = ui::createImage(canvas, "Target", {1, 1, 1, 1});
    auto* filter = image->gameObject()->addComponent<IgnoreUiRaycastWhenInactive>();
    engine.step();
    EXPECT_TRUE(filter->isRaycastLocationValid({0, 0}));
    // The centre of the 2340 x 1080 screen. This has to hit first, or the miss after deactivation
    // would prove nothing.
    ASSERT_TRUE(ui->raycast({1170, 540}));
    image->gameObject()->setActive(false);
    EXPECT_FALSE(filter->isRaycastLocationValid({0, 0}));
    EXPECT_FALSE(ui->raycast({1170, 540}));
}

TEST_F(UiEffectsTest, LabelFacesTheMainCameraMirrored) {
    GameObject* cam = GameObject::create("Camera");
    cam->tag = "MainCamera";
    cam->addComponent<Camera>();
    cam->position({0, 2, -10});
    GameObject* label = GameObject::create("Label");
    label->position({5, 2, 0});
    label->addComponent<LookAtCamera>();
    // Checked before any frame has run: the mirroring is in place as soon as the component is
    // added.
    EXPECT_EQ(label->localScale(), glm::vec3(-1, 1, 1));
    engine.step();
    const glm::vec3 toCamera = glm::normalize(cam->position() - label->position());
    EXPECT_NEAR(glm::dot(label->forward(), toCamera), 1, 1e-4);
    // Moving the camera to the other side shows that the label is turned again on later frames,
    // not just once.
    cam->position({-5, 2, 10});
    engine.step();
    EXPECT_NEAR(glm::dot(label->forward(), glm::normalize(cam->position() - label->position())), 1, 1e-4);
}

TEST_F(UiEffectsTest, MinimapFollowsTheLocalPlayerFromAbove) {
    GameObject* cam = GameObject::create("MiniMap");
    cam->addComponent<MiniMapCamera>();
    cam->position({1, 2, 3});
    engine.step();
    EXPECT_EQ(cam->position(), glm::vec3(1, 2, 3));  // no player yet: it stays

    // Creates a bot ahead of the player, so a camera that simply followed the first Character
    // would fail. The scope lets `type` be set before the hooks run.
    auto spawn = [&](glm::vec3 at, float yaw) {
        ConstructionScope scope;
        GameObject* bot = GameObject::create("Bot");
        bot->addComponent<Character>()->type = CharacterType::humanAI;
        GameObject* player = GameObject::create("Player");
        player->addComponent<Character>()->type = CharacterType::player;
        player->position(at);
        player->localEulerAngles({0, yaw, 0});
        return player;
    };
    GameObject* player = spawn({10, 7, -4}, 90);
    engine.run(2);
    // The camera keeps 20 m above the player: 7 + 20 = 27 here, and -1 + 20 = 19 after the
    // respawn.
    EXPECT_NEAR(glm::distance(cam->position(), glm::vec3(10, 27, -4)), 0, 1e-4);
    EXPECT_NEAR(glm::dot(cam->forward(), glm::vec3(0, -1, 0)), 1, 1e-4);  // straight down
    EXPECT_NEAR(glm::dot(cam->up(), player->forward()), 1, 1e-4);         // heading at the top

    // The player's object is replaced (respawned elsewhere): the camera finds the new one.
    GameObject::destroy(player);
    // Runs a frame with no player between the two, so the camera has to cope with the gap before
    // it finds the new one.
    engine.step();
    GameObject* again = spawn({-3, -1, 2}, 0);
    engine.run(2);
    EXPECT_NEAR(glm::distance(cam->position(), glm::vec3(-3, 19, 2)), 0, 1e-4);
    EXPECT_NEAR(glm::dot(cam->up(), again->forward()), 1, 1e-4);
}

TEST_F(UiEffectsTest, ModalScreensLeaveOnlyTheirOwnCanvasGroupsInteractable) {
    GameObject* modal = ui::createCanvas("Modal");
    GameObject* other = ui::createCanvas("Other");
    auto* modalGroup = modal->getComponent<ui::CanvasGroup>();
    auto* otherGroup = other->getComponent<ui::CanvasGroup>();
    auto* mainGroup = canvas->getComponent<ui::CanvasGroup>();
    input->mouseLook(true);

    UtilityFun::onlyCanvasInteractable(modal);
    EXPECT_TRUE(modalGroup->interactable());
    EXPECT_FALSE(otherGroup->interactable());
    EXPECT_FALSE(mainGroup->interactable());
    EXPECT_FALSE(Input::mouseLook());  // a desktop player gets the pointer back for the screen

    // A group on the modal object that was off stays off.
    UtilityFun::allCanvasInteractable();
    // Switched off by hand after everything was enabled, to show that `onlyCanvasInteractable`
    // disables the other groups without enabling the modal's own.
    modalGroup->interactable(false);
    UtilityFun::onlyCanvasInteractable(modal);
    EXPECT_FALSE(modalGroup->interactable());

    // Inactive objects are not touched.
    other->setActive(false);
    UtilityFun::allCanvasInteractable();
    EXPECT_TRUE(modalGroup->interactable());
    EXPECT_TRUE(mainGroup->interactable());
    // This group was switched off by the last `onlyCanvasInteractable` call and stays so because
    // its object is inactive, while the active groups come back on, including the one disabled by
    // hand.
    EXPECT_FALSE(otherGroup->interactable());
}

}  // namespace
}  // namespace zt
