// Tween values at given times, delays, loops, completion and cancelling. Frames are 0.05 s so that
// times fall on whole frames.
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/tween/TweenSystem.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"

namespace zt {
namespace {

// Steps a headless engine in fixed 0.05 s frames and compares tweened scale, position, rotation
// and alpha with values worked out by hand. The engine member comes first because the tween system
// is installed into it. Tests start tweens on objects, let whole frames pass and read the objects
// back. Completion counters and the number of live tweens tell whether a tween has ended, was
// stopped or still runs.
class TweenTest : public ::testing::Test {
  protected:
    Engine engine{{.headless = true, .frameTime = 0.05, .seed = 1, .memoryPrefs = true}};
    TweenSystem& tweens = installTweens(engine);
    GameObject* object = GameObject::create("o");
    // Rounds instead of truncating, because a quotient of two inexact decimals can land just under
    // the whole number and lose a frame; 0.45 s gives 9 frames.
    void seconds(double s) { engine.run(static_cast<uint64_t>(std::lround(s / 0.05))); }
};

TEST(EaseTest, EveryCurveStartsAtZeroAndEndsAtOne) {
    // Reaches all the curves only while inOutBounce is the last enumerator and the values run from
    // 0 without gaps.
    for (int i = 0; i <= static_cast<int>(Ease::inOutBounce); ++i) {
        const auto e = static_cast<Ease>(i);
        EXPECT_NEAR(ease(e, 0), 0, 1e-5) << i;
        EXPECT_NEAR(ease(e, 1), 1, 1e-5) << i;
    }
    // By hand: 0.5² = 0.25, 1 - 0.5² = 0.75 and 4 * 0.25³ = 0.0625.
    EXPECT_FLOAT_EQ(ease(Ease::inQuad, 0.5f), 0.25f);
    EXPECT_FLOAT_EQ(ease(Ease::outQuad, 0.5f), 0.75f);
    EXPECT_FLOAT_EQ(ease(Ease::inOutCubic, 0.25f), 0.0625f);
    EXPECT_LT(ease(Ease::inBack, 0.2f), 0);                  // pulls back first
    EXPECT_GT(ease(Ease::outBack, 0.7f), 1);                 // overshoots
    EXPECT_GT(ease(Ease::outElastic, 0.1f), 1);              // springs past the end
    EXPECT_NEAR(ease(Ease::outBounce, 1 / 2.75f), 1, 1e-5);  // touches the end at the first bounce
}

TEST_F(TweenTest, ScaleFollowsItsCurveAndCompletesOnce) {
    int completed = 0;
    tweens.scale(object, glm::vec3(3), 1.0f).ease(Ease::inQuad).onComplete([&] { ++completed; });
    engine.step();  // made before this frame: advances from it on
    EXPECT_NEAR(object->localScale().x, 1 + 2 * 0.05f * 0.05f, 1e-5);
    seconds(0.45);
    // Ten frames make 0.5 s, where inQuad gives 0.25, so the way from 1 to 3 has reached 1.5.
    EXPECT_NEAR(object->localScale().x, 1 + 2 * 0.25f, 1e-4);
    seconds(0.5);
    EXPECT_FLOAT_EQ(object->localScale().x, 3);
    EXPECT_EQ(completed, 1);
    // Runs well past the end, so a repeated callback or a finished tween that stays registered
    // would show.
    seconds(0.5);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(tweens.count(), 0u);
}

TEST_F(TweenTest, DelayWaitsBeforeTheStartValueIsTaken) {
    tweens.moveLocal(object, {10, 0, 0}, 1.0f).delay(0.5f);
    seconds(0.25);
    object->localPosition({2, 0, 0});  // moved during the delay: the tween starts from here
    seconds(0.25);
    // The delay is just used up and no tween time has passed yet, so the object still stands where
    // it was put.
    EXPECT_FLOAT_EQ(object->localPosition().x, 2);
    seconds(0.5);
    // Half-way from 2 to 10. A start value taken when the tween was made would give 5 here.
    EXPECT_NEAR(object->localPosition().x, 6, 1e-4);
    seconds(0.5);
    EXPECT_FLOAT_EQ(object->localPosition().x, 10);
}

TEST_F(TweenTest, PingPongGoesBackAndForthWithoutEnd) {
    bool completed = false;
    auto* rect = object->addComponent<ui::RectTransform>();
    tweens.moveAnchored(rect, {0, 10, 0}, 0.5f).loop(TweenLoop::pingPong).onComplete([&] {
        completed = true;
    });
    const double times[] = {0.25, 0.5, 0.75, 1.0, 1.25, 10.0};
    const float expected[] = {5, 10, 5, 0, 5, 0};
    double now = 0;
    // The times are absolute, so only the difference to the previous one is run. 10 s is 20 passes
    // of 0.5 s, an even number, which ends back at 0.
    for (int i = 0; i < 6; ++i) {
        seconds(times[i] - now);
        now = times[i];
        EXPECT_NEAR(rect->anchoredPosition().y, expected[i], 1e-3) << times[i];
    }
    EXPECT_FALSE(completed);
    EXPECT_EQ(tweens.count(), 1u);
}

TEST_F(TweenTest, FinitePassesEndWhereTheLastPassEnds) {
    int completed = 0;
    // Three passes go 0 to 4, back to 0 and to 4 again, finishing at 1.5 s; an even number would
    // end at 0.
    tweens.moveLocal(object, {4, 0, 0}, 0.5f).loop(TweenLoop::pingPong, 3).onComplete([&] { ++completed; });
    seconds(1.75);
    EXPECT_FLOAT_EQ(object->localPosition().x, 4);
    EXPECT_EQ(completed, 1);
    GameObject* other = GameObject::create("other");
    tweens.moveLocal(other, {4, 0, 0}, 0.5f).loop(TweenLoop::restart, 2);
    seconds(0.75);
    EXPECT_NEAR(other->localPosition().x, 2, 1e-4);  // the second pass started again from 0
}

TEST_F(TweenTest, RotationTurnsTheShortWay) {
    // From 350 to 10 is 20 degrees forwards, so half-way is 360, which has to read back as 0.
    object->localEulerAngles({0, 0, 350});
    tweens.rotateLocal(object, {0, 0, 10}, 1.0f);
    seconds(0.5);
    EXPECT_NEAR(object->localEulerAngles().z, 0, 1e-2);  // through 360, not back through 180
    seconds(0.5);
    EXPECT_NEAR(object->localEulerAngles().z, 10, 1e-2);
}

TEST_F(TweenTest, CancelledOrOrphanedTweensStopWithoutCompleting) {
    int completed = 0;
    const TweenId id = tweens.scale(object, glm::vec3(2), 1.0f).onComplete([&] { ++completed; }).id();
    seconds(0.5);
    tweens.cancel(id);
    // Read after the cancel, so the second that follows must leave the scale unchanged.
    const float held = object->localScale().x;
    seconds(1);
    EXPECT_FLOAT_EQ(object->localScale().x, held);

    GameObject* doomed = GameObject::create("doomed");
    auto* group = doomed->addComponent<ui::CanvasGroup>();
    tweens.alpha(group, 0, 1.0f).onComplete([&] { ++completed; });
    seconds(0.5);
    EXPECT_NEAR(group->alpha(), 0.5f, 1e-4);
    // Destroys the tween's target half-way through. The counter is shared with the cancelled
    // tween, so zero at the end covers both.
    GameObject::destroy(doomed);
    seconds(1);
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(tweens.count(), 0u);
}

TEST_F(TweenTest, UnscaledTweensIgnoreTheTimeScale) {
    // Scaled time stands still from here on, so only the tween on unscaled time gets half-way, to
    // 1.5.
    engine.time().timeScale(0);
    GameObject* a = GameObject::create("a");
    tweens.scale(object, glm::vec3(2), 1.0f);
    tweens.scale(a, glm::vec3(2), 1.0f).unscaledTime();
    seconds(0.5);
    EXPECT_FLOAT_EQ(object->localScale().x, 1);
    EXPECT_NEAR(a->localScale().x, 1.5f, 1e-4);
}

}  // namespace
}  // namespace zt
