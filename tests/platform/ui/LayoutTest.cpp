// Canvas scaling, rectangle layout, layout groups, and world labels placed where their body is drawn.
#include <gtest/gtest.h>

#include "platform/core/Time.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/MeshBuilder.h"
#include "platform/ui/UiFactory.h"
#include "platform/ui/UiFixture.h"

namespace zt::ui {
namespace {

class LayoutTest : public ::testing::Test, public test::UiFixture {
  protected:
    LayoutTest() : UiFixture(1280, 720) {}
};

TEST_F(LayoutTest, ScreenCanvasScalesTheReferenceResolutionToTheWindow) {
    GameObject* canvasObject = createCanvas("C");
    auto* canvas = canvasObject->getComponent<Canvas>();
    // 1280x720 against 2340x1080: width ratio 0.547, height ratio 0.667, blended in log space.
    const float w = 1280 / 2340.0f, h = 720 / 1080.0f;
    for (const auto& [match, scale] :
         {std::pair{0.0f, w}, std::pair{1.0f, h}, std::pair{0.5f, std::sqrt(w * h)}}) {
        canvas->matchWidthOrHeight(match);
        engine.step();
        const Rect r = canvasObject->getComponent<RectTransform>()->rect();
        EXPECT_NEAR(canvas->scaleFactor(), scale, 1e-5) << match;
        EXPECT_NEAR(r.width * scale, 1280, 0.01) << match;
        EXPECT_NEAR(r.height * scale, 720, 0.01) << match;
        EXPECT_NEAR(canvasObject->localScale().x, scale, 1e-5) << match;
    }
    // The canvas object sits at the window's centre in pixels.
    EXPECT_EQ(canvasObject->position(), glm::vec3(640, 360, 0));
}

TEST_F(LayoutTest, AnchorsPivotAndSizePlaceElementsInPixels) {
    GameObject* canvasObject = createCanvas("C");
    canvasObject->getComponent<Canvas>()->matchWidthOrHeight(1);  // scale 2/3: 1920x1080 units
    GameObject* corner = createElement(canvasObject, "TopRight");
    RectTransform* rt = placeAt(corner, {1, 1}, {-30, -60}, {300, 150}, {1, 1});
    engine.step();
    glm::vec3 c[4];
    rt->worldCorners(c);
    const float s = 720 / 1080.0f;
    EXPECT_NEAR(c[2].x, 1280 - 30 * s, 1e-3);  // upper right
    EXPECT_NEAR(c[2].y, 720 - 60 * s, 1e-3);
    EXPECT_NEAR(c[0].x, 1280 - 330 * s, 1e-3);  // lower left
    EXPECT_NEAR(c[0].y, 720 - 210 * s, 1e-3);

    // Stretched anchors follow the parent; offsets keep their distance from its edges.
    GameObject* bar = createElement(canvasObject, "Bar");
    RectTransform* b = RectTransform::of(bar);
    b->anchors({0, 0}, {1, 0});
    b->pivot({0.5f, 0});
    b->sizeDelta({-100, 80});
    EXPECT_NEAR(b->rect().width, 1920 - 100, 1e-3);
    EXPECT_NEAR(b->offsetMin().x, 50, 1e-3);
    EXPECT_NEAR(b->offsetMax().x, -50, 1e-3);
}

TEST_F(LayoutTest, MovingTheObjectDirectlyMovesTheAnchoredPosition) {
    GameObject* canvasObject = createCanvas("C");
    GameObject* e = createElement(canvasObject, "E");
    RectTransform* rt = placeAt(e, {0.5f, 0.5f}, {10, 20}, {50, 50});
    e->localPosition(e->localPosition() + glm::vec3(5, -5, 0));
    EXPECT_EQ(rt->anchoredPosition(), glm::vec2(15, 15));
    engine.step();  // the layout pass keeps the move
    EXPECT_EQ(glm::vec2(e->localPosition()), glm::vec2(15, 15));
    rt->anchoredPosition({0, 0});
    EXPECT_EQ(glm::vec2(e->localPosition()), glm::vec2(0, 0));
}

TEST_F(LayoutTest, VerticalGroupPlacesRowsBySiblingIndexAndRebuildsAtOnce) {
    GameObject* canvasObject = createCanvas("C");
    GameObject* column = createElement(canvasObject, "Column");
    placeAt(column, {0.5f, 0.5f}, {0, 0}, {400, 1000}, {0.5f, 1});
    auto* group = column->addComponent<VerticalLayoutGroup>();
    group->padding({10, 10, 20, 0});
    group->spacing(5);
    std::vector<GameObject*> rows;
    for (int i = 0; i < 3; ++i) {
        GameObject* row = createElement(column, "Row" + std::to_string(i));
        RectTransform::of(row)->sizeDelta({100, 40.0f + 10.0f * static_cast<float>(i)});
        rows.push_back(row);
    }
    auto topOf = [](GameObject* row) {
        auto* rt = row->getComponent<RectTransform>();
        return row->localPosition().y + rt->rect().y + rt->rect().height;  // in the column's space
    };
    LayoutRebuilder::forceRebuildLayoutImmediate(RectTransform::of(column));
    // The column's pivot is its top edge: rows start 20 below it, each below the previous plus 5.
    EXPECT_NEAR(topOf(rows[0]), -20, 1e-3);
    EXPECT_NEAR(topOf(rows[1]), -20 - 40 - 5, 1e-3);
    EXPECT_NEAR(topOf(rows[2]), -20 - 40 - 5 - 50 - 5, 1e-3);
    // Width is controlled and expanded to the content width; height is the row's own.
    EXPECT_NEAR(rows[1]->getComponent<RectTransform>()->rect().width, 380, 1e-3);
    EXPECT_NEAR(rows[1]->getComponent<RectTransform>()->rect().height, 50, 1e-3);

    // The last row moves to the top: the rebuild places it there in the same frame.
    rows[2]->getComponent<RectTransform>()->setAsFirstSibling();
    LayoutRebuilder::forceRebuildLayoutImmediate(RectTransform::of(column));
    EXPECT_NEAR(topOf(rows[2]), -20, 1e-3);
    EXPECT_NEAR(topOf(rows[0]), -20 - 60 - 5, 1e-3);
    EXPECT_NEAR(topOf(rows[1]), -20 - 60 - 5 - 40 - 5, 1e-3);

    // Inactive rows and ignored rows take no place.
    rows[2]->setActive(false);
    LayoutRebuilder::forceRebuildLayoutImmediate(RectTransform::of(column));
    EXPECT_NEAR(topOf(rows[0]), -20, 1e-3);
    EXPECT_NEAR(group->preferredSize(Axis::vertical), 20 + 40 + 5 + 50, 1e-3);
}

TEST_F(LayoutTest, FittedColumnGrowsWithTextRows) {
    GameObject* canvasObject = createCanvas("C");
    GameObject* column = createElement(canvasObject, "Column");
    placeAt(column, {0, 1}, {0, 0}, {500, 10}, {0, 1});
    auto* group = column->addComponent<VerticalLayoutGroup>();
    group->childControlHeight(true);
    column->addComponent<ContentSizeFitter>();
    Text* a = createText(column, "A", "one line", 40);
    Text* b = createText(column, "B", "first line\nsecond line", 40);
    LayoutRebuilder::forceRebuildLayoutImmediate(RectTransform::of(column));
    const float h = RectTransform::of(column)->rect().height;
    EXPECT_NEAR(h, a->preferredHeight() + b->preferredHeight(), 1e-3);
    EXPECT_GT(b->preferredHeight(), a->preferredHeight() * 1.5f);
}

/// Carries its object along +x at 15 m/s in the physics steps: 0.3 m a step.
class Carrier : public Component {
  protected:
    void onPhysicsStep() override {
        gameObject()->translate({15.0f * Time::current().fixedDeltaTime(), 0, 0});
    }
};

TEST_F(LayoutTest, AWorldLabelOnASteppedBodyIsBuiltWhereTheBodyIsDrawn) {
    GameObject* body = GameObject::create("Body");
    body->addComponent<Carrier>();
    GameObject* label = createCanvas("Label", RenderMode::worldSpace);
    label->setParent(body, false);
    label->localPosition({0, 2, 0});
    RectTransform::of(label)->sizeDelta({100, 100});
    label->localScale(glm::vec3(0.01f));
    createImage(label, "Plate", {1, 0, 0, 1})->rectTransform()->stretchToParent();
    engine.run(4);
    ASSERT_LT(engine.time().physicsBlend(), 0.7f);

    MeshBuilder mesh;
    ui->buildMesh(*label->getComponent<Canvas>(), mesh);
    ASSERT_FALSE(mesh.vertices.empty());
    glm::vec3 centre(0);
    for (const UiVertex& v : mesh.vertices)
        centre += v.position;
    centre /= static_cast<float>(mesh.vertices.size());
    EXPECT_GT(body->position().x - body->drawnPosition().x, 0.08f);
    EXPECT_NEAR(centre.x, body->drawnPosition().x, 1e-3f);
    EXPECT_NEAR(centre.y, 2.0f, 1e-3f);
}

}  // namespace
}  // namespace zt::ui
