// Floating labels and line of sight, with real physics: a label over a fighter shows while one of the
// fighter's aim points can be seen from the eye; walls and crates hide it, other fighters do not.
#include <gtest/gtest.h>

#include "app/LabelSight.h"
#include "match/Character.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiFactory.h"
#include "support/LogCapture.h"

namespace zt {
namespace {

class LabelSightTest : public ::testing::Test {
  protected:
    LabelSightTest() : engine({.headless = true, .seed = 1, .memoryPrefs = true}) {
        engine.addSubsystem<PhysicsWorld>();
    }

    /// A fighter standing at `feet` with aim points at the head, chest and hips, its capsule on the
    /// fighters' layer, and the label canvas 2.3 m up.
    ui::Canvas* fighter(glm::vec3 feet) {
        GameObject* root = GameObject::create("Fighter");
        root->position(feet);
        root->layer(layers::character);
        root->addComponent<CapsuleCollider>()->center({0, 0.9f, 0});
        auto* character = root->addComponent<Character>();
        GameObject* points = GameObject::create("SpotPoints", root);
        for (float y : {1.6f, 1.2f, 0.8f})
            GameObject::create("Point", points)->localPosition({0, y, 0});
        character->spotPoints = points;
        return label(root, {0, 2.3f, 0});
    }
    static ui::Canvas* label(GameObject* parent, glm::vec3 at) {
        GameObject* canvas = ui::createCanvas("Label", ui::RenderMode::worldSpace);
        if (parent) canvas->setParent(parent, false);
        canvas->localPosition(at);
        return canvas->getComponent<ui::Canvas>();
    }
    static void wall(glm::vec3 centre, glm::vec3 size) {
        GameObject* o = GameObject::create("Wall");
        o->position(centre);
        o->addComponent<BoxCollider>(size);
    }

    test::LogCapture quiet;
    Engine engine;
    const glm::vec3 eye{0, 1.6f, 0};
};

TEST_F(LabelSightTest, WallsHideAFightersLabelOnlyWhenTheyHideTheWholeFighter) {
    struct Case {
        const char* what;
        glm::vec3 wallCentre, wallSize;
        bool seen;
    };
    // The fighter stands 20 m ahead; the walls stand 10 m ahead, across the view.
    const Case cases[] = {
        {"open ground", {0, -50, 10}, {1, 1, 1}, true},
        {"a wall taller than the fighter", {0, 2, 10}, {10, 4, 0.5f}, false},
        {"a low wall: the head shows over it", {0, 0.6f, 10}, {10, 1.2f, 0.5f}, true},
        {"a wall above the eyes: only the label would show over it", {0, 0.95f, 10}, {10, 1.9f, 0.5f}, false},
    };
    float lane = 0;  // each case in a lane of its own, 100 m from the others
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const glm::vec3 offset{lane += 100, 0, 0};
        ui::Canvas* canvas = fighter(offset + glm::vec3(0, 0, 20));
        wall(offset + c.wallCentre, c.wallSize);
        EXPECT_EQ(app::labelInSight(*canvas, offset + eye), c.seen);
    }
}

TEST_F(LabelSightTest, OtherFightersDoNotHideALabelAndPlainLabelsTestTheirOwnPosition) {
    ui::Canvas* far = fighter({0, 0, 20});
    fighter({0, 0, 10});  // straight in between
    EXPECT_TRUE(app::labelInSight(*far, eye));

    ui::Canvas* sign = label(nullptr, {5, 1.6f, 20});
    EXPECT_TRUE(app::labelInSight(*sign, eye));
    wall({3.75f, 1.6f, 15}, {1, 1, 1});
    EXPECT_FALSE(app::labelInSight(*sign, eye));
}

}  // namespace
}  // namespace zt
