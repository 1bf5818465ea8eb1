// The component lifecycle and the frame order, checked by recording every hook call.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Templates.h"

namespace zt {
namespace {

// Steps a headless engine and compares the hooks it calls, in order, with expected lists. Recorder
// components append their tag and the hook's name to this one list, and the fixture's take() hands
// it over and empties it, so a check sees what happened since the take before. Actor runs code
// from inside a frame tick, which lets a test create or destroy objects in mid-frame.
std::vector<std::string> gCalls;

class Recorder : public Component {
public:
    explicit Recorder(std::string tag) : _tag(std::move(tag)) {}
    std::string seenField;  // set by a template before onCreate must see it
    std::string field;

protected:
    void onCreate() override {
        // Copies the field as it stands at creation, so a test can tell whether a value was
        // assigned before or after this hook ran.
        seenField = field;
        gCalls.push_back(_tag + ":create");
    }
    void onEnable() override { gCalls.push_back(_tag + ":enable"); }
    void onStart() override { gCalls.push_back(_tag + ":start"); }
    void onPhysicsStep() override { gCalls.push_back(_tag + ":physics"); }
    void onFrame() override { gCalls.push_back(_tag + ":frame"); }
    void onAfterAnimation() override { gCalls.push_back(_tag + ":late"); }
    void onDisable() override { gCalls.push_back(_tag + ":disable"); }
    void onDestroy() override { gCalls.push_back(_tag + ":destroy"); }

private:
    std::string _tag;
};

/// Does things to the world from inside its frame tick.
class Actor : public Component {
public:
    std::function<void()> action;

protected:
    void onFrame() override {
        // The exchange empties `action` before calling it, so an action runs in a single frame,
        // and one that assigns a new action does not have it wiped afterwards.
        if (action) std::exchange(action, nullptr)();
    }
};

class LifecycleTest : public ::testing::Test {
protected:
    // The list is global and outlives the fixture, so entries from an earlier test, even ones
    // added while its engine was being destroyed, would otherwise appear in this one.
    void SetUp() override { gCalls.clear(); }
    Engine engine{{.headless = true, .seed = 1, .memoryPrefs = true}};

    std::vector<std::string> take() { return std::exchange(gCalls, {}); }
};

TEST_F(LifecycleTest, HooksRunInOrderAndOnlyOverriddenTicksAreListed) {
    GameObject* o = GameObject::create("a");
    o->addComponent<Recorder>("a");
    // Create and enable run inside addComponent, before any frame; start waits for the first step.
    EXPECT_EQ(take(), (std::vector<std::string>{"a:create", "a:enable"}));

    engine.step();  // frame 1: time 1/30 s -> one 0.02 s physics step
    EXPECT_EQ(take(), (std::vector<std::string>{"a:start", "a:physics", "a:frame", "a:late"}));

    // A component that overrides nothing leaves every tick list after its first call.
    o->addComponent<Component>();
    engine.step();
    engine.step();
    // The object now holds two components, yet the count is 1: the plain one has dropped out.
    EXPECT_EQ(engine.world().tickCount(), 1u);
}

TEST_F(LifecycleTest, ObjectCreatedDuringAFrameStartsInTheNextFrame) {
    GameObject* host = GameObject::create("host");
    auto* actor = host->addComponent<Actor>();
    engine.step();
    actor->action = [] { GameObject::create("late")->addComponent<Recorder>("late"); };
    take();
    engine.step();
    // Create and enable come at once, but the new object gets no start and no tick in the frame
    // that made it.
    EXPECT_EQ(take(), (std::vector<std::string>{"late:create", "late:enable"}));
    engine.step();
    const auto calls = take();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), "late:start");
    EXPECT_NE(std::find(calls.begin(), calls.end(), "late:frame"), calls.end());
}

TEST_F(LifecycleTest, DestroyedObjectStaysUntilTheFrameEnds) {
    GameObject* victim = GameObject::create("victim");
    victim->addComponent<Recorder>("v");
    // A handle, since the raw pointer dangles once the frame of the destroy has ended, while a
    // handle can still be asked whether the object exists.
    Handle<GameObject> handle = victim;
    auto* actor = GameObject::create("host")->addComponent<Actor>();
    engine.step();
    take();

    bool stillThereAfterDestroy = false;
    actor->action = [&] {
        GameObject::destroy(handle.get());
        stillThereAfterDestroy = static_cast<bool>(handle) && handle->isDestroyPending();
    };
    engine.step();
    EXPECT_TRUE(stillThereAfterDestroy);
    EXPECT_FALSE(handle);
    const auto calls = take();
    // It still got this frame's ticks, then was disabled and destroyed at the end of the frame.
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[calls.size() - 2], "v:disable");
    EXPECT_EQ(calls.back(), "v:destroy");
}

TEST_F(LifecycleTest, DelayedDestroyWaitsForGameTime) {
    Handle<GameObject> h = GameObject::create("timed");
    // The delay is 1 s: the object is still there after 0.9 s and gone after 1.1 s.
    GameObject::destroy(h.get(), 1.0f);
    engine.runFor(0.9);
    EXPECT_TRUE(h);
    engine.runFor(0.2);
    EXPECT_FALSE(h);
}

TEST_F(LifecycleTest, ActivationAndEnableDriveEnableDisable) {
    GameObject* parent = GameObject::create("p");
    GameObject* child = GameObject::create("c", parent);
    auto* rec = child->addComponent<Recorder>("c");
    engine.step();
    take();

    // The child's own flag stays true while its effective state turns false, and its disable hook
    // runs inside this call, without waiting for a frame.
    parent->setActive(false);
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());
    EXPECT_EQ(take(), (std::vector<std::string>{"c:disable"}));
    engine.step();
    EXPECT_TRUE(take().empty());  // no ticks while inactive

    parent->setActive(true);
    // Coming back gives enable alone; create is not repeated.
    EXPECT_EQ(take(), (std::vector<std::string>{"c:enable"}));
    rec->enabled(false);
    EXPECT_EQ(take(), (std::vector<std::string>{"c:disable"}));
    EXPECT_FALSE(rec->isActiveAndEnabled());
}

// Adding to an inactive object calls nothing. Activation then runs create, but enable is held back
// because the component itself is disabled.
TEST_F(LifecycleTest, CreateRunsOnFirstActivationEvenWhenDisabled) {
    GameObject* o = GameObject::create("o");
    o->setActive(false);
    auto* rec = o->addComponent<Recorder>("o");
    rec->enabled(false);
    EXPECT_TRUE(take().empty());
    o->setActive(true);
    EXPECT_EQ(take(), (std::vector<std::string>{"o:create"}));
}

TEST_F(LifecycleTest, TemplatesRunHooksAfterTheWholeTreeIsBuilt) {
    TemplateRef fighter = Templates::define("fighter", [](GameObject& root) {
        auto* rec = root.addComponent<Recorder>("root");
        // Set after addComponent has returned. On a live object onCreate would already have run
        // and seen an empty field; here the hooks wait until the builder is done, so it sees
        // "configured".
        rec->field = "configured";
        GameObject::create("child", &root)->addComponent<Recorder>("child");
    });
    GameObject* o = fighter.instantiate({1, 2, 3}, glm::quat(1, 0, 0, 0));
    // The root gets both its hooks before the child gets its first.
    EXPECT_EQ(take(), (std::vector<std::string>{"root:create", "root:enable", "child:create", "child:enable"}));
    EXPECT_EQ(o->getComponent<Recorder>()->seenField, "configured");
    // The search starts at the object itself, so the root finds its own recorder and not the
    // child's; the search through parents below does likewise.
    EXPECT_EQ(o->getComponentInChildren<Recorder>(), o->getComponent<Recorder>());
    EXPECT_EQ(o->getComponentsInChildren<Recorder>().size(), 2u);
    EXPECT_EQ(o->child(0)->getComponentInParent<Recorder>(), o->child(0)->getComponent<Recorder>());
    EXPECT_EQ(o->position(), glm::vec3(1, 2, 3));
    EXPECT_TRUE(fighter == Templates::find("fighter"));
    EXPECT_FALSE(fighter == Templates::define("other", [](GameObject&) {}));
}

TEST_F(LifecycleTest, SceneLookUpsSeeOnlyActiveObjects) {
    GameObject::create("one")->addComponent<Recorder>("1");
    GameObject* hidden = GameObject::create("two");
    hidden->addComponent<Recorder>("2");
    hidden->setActive(false);
    EXPECT_EQ(World::findObjectsOfType<Recorder>().size(), 1u);
    EXPECT_EQ(World::findObjectOfType<Recorder>()->gameObject()->name(), "one");
    // The look-up by name skips inactive objects too, so a null result does not prove that the
    // object is gone.
    EXPECT_EQ(World::findObject("two"), nullptr);
}

}  // namespace
}  // namespace zt
