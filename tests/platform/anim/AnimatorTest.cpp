// The animator run headless by the engine's animation pass: cross-fades, normalised time, triggers,
// speed parameters, state behaviours, clip events, animation sets, layers and the after-animation override.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/anim/AnimationSystem.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/MathUtil.h"
#include "support/LogCapture.h"

namespace zt {
namespace {

// Checks playback, blending and callbacks by stepping a headless engine and comparing state names,
// normalised times and joint positions with values worked out by hand. The fixture hangs an
// animator with a four-state controller on a small object tree; a test changes parameters or asks
// for a state, steps some frames, then reads the animator and the bone. The clips move the bone
// linearly, so its x tells which clip was sampled, at what time and with what weight. Every frame
// lasts 0.1 s, so ten frames are one second; changing that shifts nearly every expected number.
constexpr float kFrame = 0.1f;

// Two keys make x grow evenly from 0 to `toX`, so at time t it is toX * t / length. For clip "b"
// (2 s, 10 units) that is 1 after 0.2 s and 5 at half-way.
std::shared_ptr<AnimationClip> slide(const std::string& name, float length, bool loop, float toX) {
    auto c = std::make_shared<AnimationClip>(name, length, loop);
    c->position("Bone", 0, {0, 0, 0}).position("Bone", length, {toX, 0, 0});
    return c;
}

// Each call builds a fresh controller, so a test may alter its own without touching another's. A
// and C share clip "a", but only C takes its speed from the "Speed" parameter, which starts at 1
// so that C runs at the normal pace until a test sets it.
std::shared_ptr<AnimatorController> makeController() {
    auto c = std::make_shared<AnimatorController>();
    c->parameter("Speed", ParameterType::floatValue, 1)
        .parameter("Go", ParameterType::trigger)
        .parameter("Flag", ParameterType::boolValue)
        .parameter("X", ParameterType::floatValue);
    auto a = slide("a", 1.0f, true, 1.0f);
    a->event(0.5f, "Step");
    // Does not loop and has its event on the very last instant, the same moment at which the
    // exit-time transition out of B is due.
    auto b = slide("b", 2.0f, false, 10.0f);
    b->event(2.0f, "End");
    c->clip(a).clip(b).clip(slide("left", 1.0f, true, -4.0f)).clip(slide("right", 1.0f, true, 4.0f));
    auto& base = c->layer("Base");
    base.defaultState = "A";
    base.states.push_back({"A", "a", std::nullopt, 1, "", {}});
    base.states.push_back({"B", "b", std::nullopt, 1, "", {}});
    base.states.push_back({"C", "a", std::nullopt, 1, "Speed", {}});
    base.states.push_back(
        {"Blend", "", BlendTree{"X", "", {{{-1, 0}, "left"}, {{1, 0}, "right"}}}, 1, "", {}});
    // The only transition with a fade of its own: 0.2 s, two frames. The two below switch with no
    // fade, so their target is current within the frame that takes them.
    base.transitions.push_back({"A", "B", {{"Go", ConditionMode::ifTrue, 0}}, false, 1, 0.2f, false});
    base.transitions.push_back({"B", "A", {}, true, 1.0f, 0.0f, false});
    // An empty source name lets this transition start from any state of the layer.
    base.transitions.push_back({"", "C", {{"Flag", ConditionMode::ifTrue, 0}}, false, 1, 0.0f, false});
    return c;
}

// The bone sits below "Hips" rather than directly under the animated root, so clips have to find
// it by name deeper in the tree. `logs` is declared before `engine`, so it is there before the
// engine starts and outlives it.
class AnimatorTest : public ::testing::Test {
  protected:
    AnimatorTest() : engine(EngineConfig{.headless = true, .frameTime = kFrame, .memoryPrefs = true}) {
        engine.addSubsystem<AnimationSystem>();
        root = GameObject::create("Root");
        bone = GameObject::create("Bone", GameObject::create("Hips", root));
        animator = root->addComponent<Animator>(makeController());
    }
    float boneX() const { return bone->localPosition().x; }

    test::LogCapture logs;
    Engine engine;
    GameObject* root = nullptr;
    GameObject* bone = nullptr;
    Animator* animator = nullptr;
};

// The time counts whole passes and is not wrapped: 2.5 means two full loops and a half. Only the
// pose wraps, so x is 0.5 and not 2.5.
TEST_F(AnimatorTest, NormalisedTimeGrowsPastOneOnLoopsAndPoseWraps) {
    engine.run(25);  // 2.5 s
    EXPECT_EQ(animator->currentStateName(), "A");
    EXPECT_NEAR(animator->normalizedTime(), 2.5f, 1e-4f);
    EXPECT_NEAR(boneX(), 0.5f, 1e-4f);
}

TEST_F(AnimatorTest, CrossFadeKeepsTheLeftStateCurrentUntilTheFadeEnds) {
    engine.run(5);  // A at 0.5
    animator->crossFade("B", 0.4f);
    EXPECT_TRUE(animator->isInTransition());
    engine.run(2);  // 0.2 s of a 0.4 s fade: half A (x = 0.7), half B (x = 10 * 0.2 / 2 = 1)
    EXPECT_EQ(animator->currentStateName(), "A");
    EXPECT_EQ(animator->nextStateInfo().name, "B");
    EXPECT_NEAR(boneX(), 0.5f * 0.7f + 0.5f * 1.0f, 1e-3f);
    engine.run(2);
    EXPECT_FALSE(animator->isInTransition());
    EXPECT_EQ(animator->currentStateName(), "B");
    // B's clock started with the fade, not at its end: four frames are 0.4 s of its 2 s, giving
    // 0.2 and x = 2.
    EXPECT_NEAR(animator->normalizedTime(), 0.4f / 2.0f, 1e-4f);
    EXPECT_NEAR(boneX(), 2.0f, 1e-3f);
}

// The step after play() already advances the state, so the result is one frame past the requested
// half: 0.5 + 0.1 / 2 = 0.55, and x = 5.5.
TEST_F(AnimatorTest, PlayStartsAtTheGivenNormalisedTimeAtOnce) {
    animator->play("B", 0, 0.5f);
    engine.step();
    EXPECT_EQ(animator->currentStateName(), "B");
    EXPECT_NEAR(animator->normalizedTime(), 0.5f + kFrame / 2.0f, 1e-4f);
    EXPECT_NEAR(boneX(), 5.0f + 0.5f, 1e-3f);
}

TEST_F(AnimatorTest, TriggerIsConsumedByTheTransitionItFires) {
    animator->setTrigger("Go");
    EXPECT_TRUE(animator->getTrigger("Go"));
    engine.step();
    EXPECT_FALSE(animator->getTrigger("Go"));
    EXPECT_EQ(animator->nextStateInfo().name, "B");
    engine.run(3);
    EXPECT_EQ(animator->currentStateName(), "B");
    // In B nothing listens to Go: the trigger stays set until reset.
    animator->setTrigger("Go");
    engine.run(3);
    EXPECT_TRUE(animator->getTrigger("Go"));
    // Without this reset the trigger would still be set when B returns to A, and would send A
    // straight back to B.
    animator->resetTrigger("Go");
    EXPECT_FALSE(animator->getTrigger("Go"));
    // B does not loop; at its end the exit-time transition returns to A.
    engine.run(20);
    EXPECT_EQ(animator->currentStateName(), "A");
}

// The two factors multiply: parameter 2 at animator speed 0.5 gives 1, one pass of the 1 s clip in
// ten frames. Playing C from 0 in each case keeps the time of the case before out of the result.
TEST_F(AnimatorTest, SpeedParameterScalesTheStateAndAnimatorSpeedScalesEverything) {
    struct Case {
        float parameter, animatorSpeed, expected;
    };
    for (const Case& c : {Case{1, 1, 1.0f}, Case{2, 1, 2.0f}, Case{0.5f, 1, 0.5f}, Case{2, 0.5f, 1.0f}}) {
        animator->setFloat("Speed", c.parameter);
        animator->speed(c.animatorSpeed);
        animator->play("C", 0, 0);
        engine.run(10);
        EXPECT_NEAR(animator->normalizedTime(), c.expected, 1e-4f) << c.parameter << " x " << c.animatorSpeed;
        EXPECT_NEAR(animator->currentStateInfo().speed, c.parameter * c.animatorSpeed, 1e-6f);
    }
}

TEST_F(AnimatorTest, AnyStateTransitionAndBoolCondition) {
    animator->setBool("Flag", true);
    engine.step();
    EXPECT_EQ(animator->currentStateName(), "C");
    engine.run(3);  // does not re-enter itself while the flag stays set (it plays from its first frame)
    // One frame to enter plus three more make 0.4. Entering C again on each frame would keep the
    // time near its start.
    EXPECT_NEAR(animator->normalizedTime(), 0.4f, 1e-4f);
}

// Writes enters and exits to a log shared between states, so their order across states can be
// compared. The flag is cleared on enter, so a pass that gets beyond half-way counts one refill,
// however many updates follow.
struct Recorder : StateBehaviour {
    std::vector<std::string>* log;
    explicit Recorder(std::vector<std::string>* l) : log(l) {}
    int refills = 0;
    bool refilled = false;
    void onStateEnter(Animator&, const AnimatorStateInfo& s) override {
        refilled = false;
        log->push_back("enter " + s.name);
    }
    void onStateUpdate(Animator&, const AnimatorStateInfo& s) override {
        if (!refilled && s.normalizedTime >= 0.5f) {
            refilled = true;
            ++refills;
        }
    }
    void onStateExit(Animator&, const AnimatorStateInfo& s) override { log->push_back("exit " + s.name); }
};

TEST_F(AnimatorTest, BehavioursSeeEnterUpdatesAndExitOncePerPass) {
    std::vector<std::string> log;
    auto* onB = static_cast<Recorder*>(animator->addBehaviour("B", std::make_unique<Recorder>(&log)));
    auto* onA = static_cast<Recorder*>(animator->addBehaviour("A", std::make_unique<Recorder>(&log)));
    ASSERT_TRUE(onB && onA);
    // Both behaviours have this type; the one added first is returned, although its state comes
    // second in the layer.
    EXPECT_EQ(animator->getBehaviour<Recorder>(), onB);
    engine.step();
    EXPECT_EQ(log, (std::vector<std::string>{"enter A"}));
    animator->crossFade("B", 0.2f);
    engine.run(3);
    // The incoming state is entered when the fade starts and the outgoing one exits when it ends,
    // hence "enter B" before "exit A".
    EXPECT_EQ(log, (std::vector<std::string>{"enter A", "enter B", "exit A"}));
    engine.run(10);  // past B's half-way mark
    EXPECT_EQ(onB->refills, 1);
    animator->crossFade("B", 0.1f);  // a second pass through the same state
    // 1.2 s takes the new pass to 0.6, beyond the refill mark but short of B's end, so the return
    // to A adds nothing to the log.
    engine.run(12);
    EXPECT_EQ(onB->refills, 2);
    EXPECT_EQ(log, (std::vector<std::string>{"enter A", "enter B", "exit A", "enter B", "exit B"}));
}

struct EventSink : Component, AnimationEventReceiver {
    std::vector<std::string> seen;
    void onAnimationEvent(const AnimationEvent& e) override { seen.push_back(e.function); }
};

TEST_F(AnimatorTest, EventsFireOncePerPassToReceiversAndCallbacks) {
    auto* sink = root->addComponent<EventSink>();
    int steps = 0;
    animator->onEvent("Step", [&](const AnimationEvent&) { ++steps; });
    // The event is crossed at 0.5, 1.5 and 2.5 s, and both the named callback and the receiver
    // component on the animator's object get it each time.
    engine.run(30);  // 3 s of a 1 s loop with an event at 0.5 s
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(sink->seen.size(), 3u);
    // An event on the last instant of a clip that does not loop (the end of a floating number).
    int ends = 0;
    animator->onEvent("End", [&](const AnimationEvent&) { ++ends; });
    animator->play("B", 0, 0);
    // 2.5 s runs past B's end at 2 s, so the event has to fire once even though B is left at that
    // point.
    engine.run(25);
    EXPECT_EQ(ends, 1);
}

// The set replaces the clip stored under "a" while the state's clock runs on: the fourth frame
// reads -2 * 0.4 = -0.8. Passing null brings the controller's own clip back, at 0.5 by then.
TEST_F(AnimatorTest, AnimationSetReplacesClipsAndKeepsTheTime) {
    engine.run(3);
    auto set = std::make_shared<AnimationSet>("gun");
    set->clip("a", slide("a", 1.0f, true, -2.0f));
    animator->animationSet(set);
    engine.step();
    EXPECT_NEAR(animator->normalizedTime(), 0.4f, 1e-4f);
    EXPECT_NEAR(boneX(), -0.8f, 1e-3f);
    animator->animationSet(nullptr);
    engine.step();
    EXPECT_NEAR(boneX(), 0.5f, 1e-3f);
}

TEST_F(AnimatorTest, BlendTreeInterpolatesBetweenNeighbours) {
    animator->play("Blend", 0, 0.5f);
    for (const auto& [x, expected] :
         {std::pair{-1.0f, -2.0f}, {1.0f, 2.0f}, {0.0f, 0.0f}, {0.5f, 1.0f}, {3.0f, 2.0f}}) {
        animator->setFloat("X", x);
        animator->play("Blend", 0, 0.5f);
        // Speed 0 lets the step pose the bone without moving the time past 0.5.
        animator->speed(0);
        engine.step();
        EXPECT_NEAR(boneX(), expected, 1e-3f) << "X = " << x;
    }
}

// Lift holds y = 3 on the bone, and weight 0.5 over the base pose's 0 gives 1.5. The key on "Hips"
// is there to show that the mask keeps it out.
TEST_F(AnimatorTest, MaskedLayerPosesOnlyItsBonesByItsWeight) {
    auto c = std::make_shared<AnimatorController>(*makeController());
    auto& upper = c->layer("Upper", 0.5f, {"Bone"});
    upper.defaultState = "Empty";
    upper.states.push_back({"Empty", "", std::nullopt, 1, "", {}});
    upper.states.push_back({"Lift", "lift", std::nullopt, 1, "", {}});
    auto lift = std::make_shared<AnimationClip>("lift", 1.0f, true);
    lift->position("Bone", 0, {0, 3, 0}).position("Hips", 0, {0, 9, 0});
    c->clip(lift);
    animator->controller(c);
    engine.run(5);
    EXPECT_NEAR(bone->localPosition().y, 0.0f, 1e-4f);  // an empty state leaves the base pose
    // No layer is given; the state is found on layer 1, the only one that has it.
    animator->play("Lift");
    EXPECT_EQ(animator->currentStateName(1), "Lift");
    engine.step();
    EXPECT_NEAR(bone->localPosition().y, 1.5f, 1e-4f);
    EXPECT_NEAR(root->find("Hips")->localPosition().y, 0.0f, 1e-4f);  // outside the mask
}

// Starts `seenX` at -1, a value the test's clip never produces, so reading 1 proves the pose was
// written before the hook ran. `joint` must be set before the first frame.
struct JointOverride : Component {
    GameObject* joint = nullptr;
    float seenX = -1;
    void onAfterAnimation() override {
        seenX = joint->localPosition().x;  // already posed by this frame's animation pass
        joint->localRotation(angleAxis(-30.0f, kRight));
    }
};

TEST_F(AnimatorTest, AfterAnimationHookOverridesTheAnimatedJoint) {
    auto spin = std::make_shared<AnimationClip>("spin", 1.0f, true);
    spin->euler("Bone", 0, {0, 0, 0}).euler("Bone", 1, {0, 90, 0}).position("Bone", 0, {1, 0, 0});
    auto set = std::make_shared<AnimationSet>();
    set->clip("a", spin);
    animator->animationSet(set);
    auto* over = root->addComponent<JointOverride>();
    over->joint = bone;
    engine.run(4);
    EXPECT_NEAR(over->seenX, 1.0f, 1e-5f);
    const glm::quat q = bone->localRotation();
    // A quaternion and its negative are the same rotation, so the absolute dot product is compared
    // with 1.
    EXPECT_NEAR(std::abs(glm::dot(q, angleAxis(-30.0f, kRight))), 1.0f, 1e-5f);
}

TEST_F(AnimatorTest, UnknownNamesAreIgnoredWithOneWarning) {
    animator->setFloat("Nope", 1);
    animator->setFloat("Nope", 2);
    animator->crossFade("Missing", 0.1f);
    engine.step();
    EXPECT_EQ(animator->currentStateName(), "A");
    // One warning for the parameter, although it was set twice, and one for the missing state.
    EXPECT_EQ(logs.warnings.size(), 2u);
}

// Frames spent inactive are not caught up later: after five more active frames the time is 0.5,
// not 1.
TEST_F(AnimatorTest, InactiveObjectsAreNotAnimated) {
    root->setActive(false);
    engine.run(5);
    EXPECT_NEAR(animator->normalizedTime(), 0.0f, 1e-6f);
    root->setActive(true);
    engine.run(5);
    EXPECT_NEAR(animator->normalizedTime(), 0.5f, 1e-4f);
}

}  // namespace
}  // namespace zt
