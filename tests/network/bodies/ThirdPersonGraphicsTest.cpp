// The floating label over a body: team colour, nickname, the gliding health bar that hides when
// empty, and both canvases facing away from the camera and keeping their size on the screen up close.
#include "match/GameConstants.h"
#include "network/bodies/ThirdPersonGraphics.h"
#include "network/bodies/ThirdPersonLabel.h"
#include "platform/ui/Canvas.h"
#include "weapons/WeaponTestWorld.h"

namespace zt::test {
namespace {

// Runs the floating label of a third-person copy through engine frames and reads back its colours,
// text, fill, scale and rotation. The constructor builds a tagged camera, a fighter and two
// world-space canvases by hand and gives the canvases to the component; the tests then change the
// fighter or the camera and check what reached the label. The last test uses its own engine and
// leaves the wiring to buildThirdPersonLabel.
class ThirdPersonGraphicsTest : public WeaponTestWorld {
  protected:
    ThirdPersonGraphicsTest() {
        GameObject* cameraObject = GameObject::create("Camera");
        cameraObject->tag = "MainCamera";
        cameraObject->position({0, 1.7f, -6});
        cameraObject->addComponent<Camera>();

        ConstructionScope scope;
        body = makeFighter({.type = CharacterType::inactiveThirdPerson}, "Copy");
        GameObject* root = body.root.get();
        GameObject* bar = GameObject::create("HealthBarCanvas", root);
        bar->localPosition({0, 2.2f, 0});
        bar->addComponent<ui::Canvas>()->renderMode(ui::RenderMode::worldSpace);
        // Sits on the canvas itself, so it comes before Fill when the images under the canvas are
        // gathered.
        bar->addComponent<ui::Image>();  // the frame
        GameObject* fill = GameObject::create("Fill", bar);
        fillImage = fill->addComponent<ui::Image>();
        GameObject* name = GameObject::create("Nickname", bar);
        label = name->addComponent<ui::Text>();
        GameObject* numbers = GameObject::create("DamageTextCanvas", root);
        numbers->localPosition({0, 2.5f, 0});
        numbers->addComponent<ui::Canvas>()->renderMode(ui::RenderMode::worldSpace);
        // The lines below leave healthBar unset: the component has to find that image itself.
        graphics = root->addComponent<ThirdPersonGraphics>();
        graphics->healthBarCanvas = bar;
        graphics->damageTextCanvas = numbers;
        graphics->nickname = label;
        barCanvas = bar;
        damageCanvas = numbers;
    }
    HealthManager& health() { return *body.root->getComponent<HealthManager>(); }

    Fighter body;
    Handle<ThirdPersonGraphics> graphics;
    Handle<ui::Image> fillImage;
    Handle<ui::Text> label;
    Handle<GameObject> barCanvas, damageCanvas;
};

TEST_F(ThirdPersonGraphicsTest, TheBarIsTheSecondImage) {
    EXPECT_EQ(graphics->healthBar.get(), fillImage.get());
}

TEST_F(ThirdPersonGraphicsTest, TeamAndNicknameReachTheLabelThroughTheFighter) {
    body.character->team(1);
    body.character->nickname("Rook");
    EXPECT_EQ(fillImage->color(), GameConstants::teamColors[1]);
    EXPECT_EQ(label->color(), GameConstants::teamColors[1]);
    EXPECT_EQ(label->text(), "Rook");
}

TEST_F(ThirdPersonGraphicsTest, TheBarFillsAfterBirthAndEmptiesOverThreeQuartersOfASecondThenHides) {
    // Born with full health: the bar starts empty and hidden and fills within 0.75 s.
    engine.step();
    EXPECT_EQ(health().health(), 500);
    engine.runFor(0.8);
    EXPECT_FLOAT_EQ(graphics->healthBarRatio, 1.0f);
    EXPECT_TRUE(barCanvas->activeSelf());

    health().health(0);  // a copy takes its owner's value as it comes
    // At a full bar per 0.75 s, 0.7 s leaves about 1 - 0.7 / 0.75 = 0.07, so the bar must still
    // show.
    engine.runFor(0.7);
    EXPECT_GT(graphics->healthBarRatio, 0.0f);
    EXPECT_LT(graphics->healthBarRatio, 0.15f);
    EXPECT_TRUE(barCanvas->activeSelf());
    EXPECT_FLOAT_EQ(fillImage->fillAmount(), graphics->healthBarRatio);
    // 0.8 s in all is past the end of the glide: the ratio must stop at exactly 0, not run below
    // it.
    engine.runFor(0.1);
    EXPECT_EQ(graphics->healthBarRatio, 0.0f);
    EXPECT_FALSE(barCanvas->activeSelf());

    health().health(250);  // born again / healed: the bar shows again and glides up
    engine.step();
    EXPECT_TRUE(barCanvas->activeSelf());
    // 250 of 500 is half a bar, 0.375 s at the same rate; the spare time shows that the glide
    // stops at its target.
    engine.runFor(0.5);
    EXPECT_FLOAT_EQ(graphics->healthBarRatio, 0.5f);
}

TEST_F(ThirdPersonGraphicsTest, BothCanvasesFaceAwayFromTheCamera) {
    engine.step();
    const glm::vec3 camera = Camera::main()->gameObject()->position();
    for (GameObject* canvas : {barCanvas.get(), damageCanvas.get()}) {
        const glm::vec3 away = glm::normalize(canvas->position() - camera);
        // A dot product above 0.9999 leaves less than one degree between the two directions.
        EXPECT_GT(glm::dot(canvas->forward(), away), 0.9999f) << canvas->name();
    }
}

TEST_F(ThirdPersonGraphicsTest, NearTheCameraTheCanvasesStopGrowingOnTheScreen) {
    GameObject* camera = Camera::main()->gameObject();
    const float full = ThirdPersonGraphics::fullSizeDistance;
    for (const float distance : {30.0f, full, full / 2, 1.0f, 0.3f}) {
        SCOPED_TRACE(distance);
        // Level with the bar and straight behind it along z, so facing away means pointing along
        // +z.
        camera->position(barCanvas->position() - glm::vec3(0, 0, distance));
        engine.step();
        // The size on the screen goes with scale / distance: constant from fullSizeDistance inwards.
        const float expected = std::min(1.0f, distance / full);
        // At half of fullSizeDistance the scale must be 0.5, which keeps scale / distance as it
        // was at the full distance.
        EXPECT_NEAR(barCanvas->localScale().x, expected, 1e-4f);
        EXPECT_NEAR(barCanvas->localScale().y, expected, 1e-4f);
        EXPECT_GT(glm::dot(barCanvas->forward(), glm::vec3(0, 0, 1)), 0.9999f) << "still facing away";
        // The numbers hang 0.3 m above the bar and so are farther from this camera: about 0.42 m
        // when the bar is at 0.3 m. Each canvas scales by its own distance.
        const float numbersDistance = glm::distance(damageCanvas->position(), camera->position());
        EXPECT_NEAR(damageCanvas->localScale().x, std::min(1.0f, numbersDistance / full), 1e-4f);
    }
}

TEST_F(ThirdPersonGraphicsTest, WithoutACameraNothingMoves) {
    engine.step();
    Camera::main()->gameObject()->setActive(false);
    // Read after a single step, with most of the glide still to come: 0.3 s of normal updates
    // would add about 0.4, so an equal ratio proves that the filling stops too, not only the
    // turning.
    const float ratio = graphics->healthBarRatio;  // still filling toward full health
    const glm::quat pose = barCanvas->rotation();
    engine.runFor(0.3);
    EXPECT_EQ(graphics->healthBarRatio, ratio);
    EXPECT_EQ(barCanvas->rotation(), pose);
}

TEST(ThirdPersonLabelTest, TheTemplatesLabelIsWiredAndStartsHidden) {
    Engine engine({.headless = true, .seed = 7, .memoryPrefs = true});
    GameObject* cameraObject = GameObject::create("Camera");
    cameraObject->tag = "MainCamera";
    cameraObject->position({0, 1.7f, -6});
    cameraObject->addComponent<Camera>();
    // Declared after the engine, so it is destroyed while the engine still exists.
    Fighter body;
    {
        ConstructionScope scope;
        body = makeFighter({.type = CharacterType::inactiveThirdPerson}, "Copy");
        buildThirdPersonLabel(*body.root);
    }
    auto* graphics = body.root->getComponent<ThirdPersonGraphics>();
    ASSERT_TRUE(graphics);
    EXPECT_EQ(graphics->healthBar->gameObject()->name(), "Fill");
    // Both components must hold the same canvas, or the one being turned and scaled would not be
    // the one the health manager refers to.
    EXPECT_EQ(body.root->getComponent<HealthManager>()->damageTextCanvas, graphics->damageTextCanvas);
    // No frame has run yet, so the label has to be hidden without the help of an update.
    EXPECT_FALSE(graphics->healthBarCanvas->activeSelf());
    body.character->team(0);
    body.character->nickname("Ada");
    EXPECT_EQ(graphics->nickname->text(), "Ada");
    EXPECT_EQ(graphics->nickname->color(), GameConstants::teamColors[0]);
    engine.runFor(1.0);  // born at full health: the bar appears and fills
    EXPECT_TRUE(graphics->healthBarCanvas->activeSelf());
    EXPECT_FLOAT_EQ(graphics->healthBar->fillAmount(), 1.0f);
}

}  // namespace
}  // namespace zt::test
