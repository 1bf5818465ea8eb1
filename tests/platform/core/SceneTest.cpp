// Scene loading, objects that survive it, persistent singletons and generation-checked handles.
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace zt {
namespace {

/// The persistent-singleton pattern: the first instance stays, later copies remove their own object.
class Global : public Component {
public:
    static inline Global* instance = nullptr;
    int loadsSeen = 0;

protected:
    void onCreate() override {
        if (instance) {
            GameObject::destroy(gameObject());
            return;
        }
        instance = this;
        GameObject::dontDestroyOnLoad(gameObject());
        World::current().sceneLoaded.connect([this](Scene&) { ++loadsSeen; });
    }
    void onDestroy() override {
        if (instance == this) instance = nullptr;
    }
};

class Marker : public Component {};

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        World& w = engine.world();
        for (int index : {0, 1, 2})
            w.registerScene(index, "scene" + std::to_string(index), [index](Scene&) {
                GameObject::create("global")->addComponent<Global>();
                GameObject::create("local" + std::to_string(index))->addComponent<Marker>();
            });
    }
    Engine engine{{.headless = true, .seed = 1, .memoryPrefs = true}};
};

TEST_F(SceneTest, LoadHappensAtTheEndOfTheFrameAndKeepsPersistentObjects) {
    World& w = engine.world();
    w.loadSceneNow(0);
    ASSERT_NE(Global::instance, nullptr);
    Global* first = Global::instance;
    Handle<GameObject> local0 = World::findObject("local0");
    ASSERT_TRUE(local0);

    w.loadScene(1);
    EXPECT_EQ(w.activeScene().buildIndex(), 0);  // not yet
    engine.step();
    EXPECT_EQ(w.activeScene().buildIndex(), 1);
    EXPECT_FALSE(local0);
    EXPECT_NE(World::findObject("local1"), nullptr);
    engine.step();  // the duplicate global destroys itself at the end of a frame

    EXPECT_EQ(Global::instance, first);
    EXPECT_EQ(World::findObjectsOfType<Global>().size(), 1u);
    EXPECT_EQ(first->loadsSeen, 2);  // subscribed while scene 0 was built: hears its load and scene 1's
    EXPECT_EQ(first->gameObject()->scene(), &w.persistentScene());
}

TEST_F(SceneTest, LastLoadRequestOfAFrameWins) {
    World& w = engine.world();
    w.loadSceneNow(0);
    w.loadScene(1);
    w.loadScene(2);
    engine.step();
    EXPECT_EQ(w.activeScene().buildIndex(), 2);
}

TEST_F(SceneTest, UnknownBuildIndexIsRefused) {
    World& w = engine.world();
    w.loadSceneNow(0);
    w.loadScene(7);
    engine.step();
    EXPECT_EQ(w.activeScene().buildIndex(), 0);
}

TEST(HandleTest, ResolvesToNullAfterDestroyEvenWhenTheSlotIsReused) {
    Engine engine{{.headless = true, .seed = 1, .memoryPrefs = true}};
    GameObject* a = GameObject::create("a");
    Handle<GameObject> handle = a;
    Handle<Marker> component = a->addComponent<Marker>();
    GameObject::destroy(a);
    engine.step();
    EXPECT_FALSE(handle);
    EXPECT_FALSE(component);
    EXPECT_TRUE(handle.wasSet());
    // New objects take the freed slots; the old handles must not see them.
    for (int i = 0; i < 4; ++i) GameObject::create("b")->addComponent<Marker>();
    EXPECT_EQ(handle.get(), nullptr);
    EXPECT_EQ(component.get(), nullptr);
}

}  // namespace
}  // namespace zt
