// Hit testing through canvas groups and filters, and the pointer events it leads to.
#include <gtest/gtest.h>

#include "platform/render/Camera.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/UiFactory.h"
#include "platform/ui/UiFixture.h"

namespace zt::ui {
namespace {

/// Records the pointer events an object receives.
class Recorder : public Component,
                 public PointerDownHandler,
                 public PointerUpHandler,
                 public PointerClickHandler {
  public:
    // Kept in order of arrival, so that one comparison checks the sequence and also that no
    // further event came.
    std::vector<std::string> events;
    void onPointerDown(PointerEventData&) override { events.push_back("down"); }
    void onPointerUp(PointerEventData&) override { events.push_back("up"); }
    void onPointerClick(PointerEventData&) override { events.push_back("click"); }
};

// Turns down every point while accept is false, which is how it starts. Placed on a graphic it
// uncovers what lies behind; placed on the canvas it rejects all the graphics below it.
class RejectAll : public Component, public HitTestFilter {
  public:
    bool accept = false;
    bool isRaycastLocationValid(glm::vec2) const override { return accept; }
};

// Sets up two images centred in a 2340 x 1080 window. The front one is created later and so drawn
// on top; it reaches 200 pixels to each side of the centre, the back one 500. At the centre both
// lie under the pointer, and 400 pixels to the right only the back one does.
class PointerTest : public ::testing::Test, public test::UiFixture {
  protected:
    PointerTest() : UiFixture(2340, 1080) {
        canvas = createCanvas("Canvas");
        back = createImage(canvas, "Back", {1, 1, 1, 1});
        placeAt(back->gameObject(), {0.5f, 0.5f}, {0, 0}, {1000, 600});
        front = createImage(canvas, "Front", {1, 0, 0, 1});
        placeAt(front->gameObject(), {0.5f, 0.5f}, {0, 0}, {400, 200});
        // One frame runs the layout before a test asks for hits.
        engine.step();
    }
    // Turns a miss into null, so that it can be compared like any object.
    GameObject* hitAt(glm::vec2 p) {
        auto hit = ui->raycast(p);
        return hit ? hit->object.get() : nullptr;
    }
    static constexpr glm::vec2 centre{1170, 540};
    GameObject* canvas = nullptr;
    Image* back = nullptr;
    Image* front = nullptr;
};

TEST_F(PointerTest, TheTopmostAcceptingGraphicIsHit) {
    GameObject* f = front->gameObject();
    GameObject* b = back->gameObject();
    struct Case {
        const char* what;
        std::function<void()> change;
        GameObject* expected;
    };
    // Each row changes one thing in the plain scene and names the object then hit at the centre.
    // The changes are undone after each row, so a new kind of change also needs its undo in the
    // loop below.
    const Case cases[] = {
        {"front is drawn last", [] {}, f},
        {"not a raycast target", [&] { front->raycastTarget(false); }, b},
        {"inactive", [&] { f->setActive(false); }, b},
        {"group lets hits through", [&] { f->addComponent<CanvasGroup>()->blocksRaycasts(false); }, b},
        {"filter rejects", [&] { f->addComponent<RejectAll>(); }, b},
        {"filter on an ancestor rejects", [&] { canvas->addComponent<RejectAll>(); }, nullptr},
        {"non-interactable group still blocks", [&] { f->addComponent<CanvasGroup>()->interactable(false); },
         f},
    };
    for (const Case& c : cases) {
        c.change();
        // No frame runs between the change and this check, so the hit test has to see the change
        // at once.
        EXPECT_EQ(hitAt(centre), c.expected) << c.what;
        // Undo.
        front->raycastTarget(true);
        f->setActive(true);
        for (auto* g : f->getComponents<CanvasGroup>())
            g->destroy();
        for (auto* r : f->getComponents<RejectAll>())
            r->destroy();
        for (auto* r : canvas->getComponents<RejectAll>())
            r->destroy();
        engine.step();
    }
    // Inside the canvas but outside both images: the canvas itself is no hit.
    EXPECT_EQ(hitAt({5, 5}), nullptr);
    EXPECT_EQ(hitAt(centre + glm::vec2(400, 0)), b);
}

TEST_F(PointerTest, HigherSortingOrderCanvasesTakeHitsFirst) {
    GameObject* overlay = createCanvas("Overlay", RenderMode::screenSpaceOverlay, 5);
    Image* cover = createImage(overlay, "Cover", {0, 0, 0, 0.5f});
    cover->rectTransform()->stretchToParent();
    engine.step();
    EXPECT_EQ(hitAt(centre), cover->gameObject());
    // Below the first canvas now. The check follows without a frame in between, so the new order
    // must count immediately.
    overlay->getComponent<Canvas>()->sortingOrder(-1);
    EXPECT_EQ(hitAt(centre), front->gameObject());
}

TEST_F(PointerTest, WorldCanvasesAreHitThroughTheMainCamera) {
    GameObject* cam = GameObject::create("Camera");
    // The tag makes this the main camera, through which world canvases are hit.
    cam->tag = "MainCamera";
    cam->addComponent<Camera>();
    // A 2 m x 1 m label 10 m ahead, behind nothing on the screen canvas at the window's edge.
    GameObject* label = createCanvas("Label", RenderMode::worldSpace);
    label->position({0, 0, 10});
    RectTransform::of(label)->sizeDelta({200, 100});
    // 200 x 100 units at 0.01 give the 2 m x 1 m label.
    label->localScale(glm::vec3(0.01f));
    Image* plate = createImage(label, "Plate", {1, 1, 1, 1});
    plate->rectTransform()->stretchToParent();
    engine.step();
    EXPECT_EQ(hitAt({20, 540}), nullptr);
    label->position({-9, 0, 10});  // move it to the left edge of the view
    engine.step();
    // Projects the label's position instead of naming a pixel, so the check does not depend on the
    // camera's field of view.
    const glm::vec3 screen = cam->getComponent<Camera>()->worldToScreenPoint(label->position());
    EXPECT_EQ(hitAt(glm::vec2(screen)), plate->gameObject());
    // The screen canvas still comes first where both are.
    label->position({0, 0, 10});
    EXPECT_EQ(hitAt(centre), front->gameObject());
    // The list runs from the topmost hit to the farthest, so the world label comes last, behind
    // both screen images.
    EXPECT_EQ(ui->raycastAll(centre).back().object.get(), plate->gameObject());
}

TEST_F(PointerTest, ClickNeedsDownAndUpOnTheSameObject) {
    auto* rec = front->gameObject()->addComponent<Recorder>();
    tap(centre);
    EXPECT_EQ(rec->events, (std::vector<std::string>{"down", "up", "click"}));

    // Released outside: the up still comes, the click does not.
    rec->events.clear();
    fingerDown(1, centre);
    engine.step();
    // Outside both images: the back one begins at x = 670.
    fingerMove(1, {100, 100});
    engine.step();
    fingerUp(1, {100, 100});
    engine.step();
    EXPECT_EQ(rec->events, (std::vector<std::string>{"down", "up"}));

    // Events bubble from a child without handlers to its parent.
    rec->events.clear();
    Image* child = createImage(front->gameObject(), "Child", {0, 1, 0, 1});
    placeAt(child->gameObject(), {0.5f, 0.5f}, {0, 0}, {50, 50});
    tap(centre);
    EXPECT_EQ(rec->events, (std::vector<std::string>{"down", "up", "click"}));
}

TEST_F(PointerTest, NonInteractableGroupSwallowsPointersButLetsAHeldPressGo) {
    auto* rec = front->gameObject()->addComponent<Recorder>();
    auto* group = canvas->getComponent<CanvasGroup>();
    // This group sits on the canvas, so it covers both images.
    group->interactable(false);
    tap(centre);
    EXPECT_TRUE(rec->events.empty());
    EXPECT_TRUE(ui->pointerOverUi(0) == false);  // the tap's pointer is gone

    group->interactable(true);
    fingerDown(1, centre);
    engine.step();
    group->interactable(false);  // a modal screen opens while the button is held
    // The release still goes to the object that took the press, so that it is not left held down,
    // but the click is withheld because the group is no longer interactable.
    fingerUp(1, centre);
    engine.step();
    EXPECT_EQ(rec->events, (std::vector<std::string>{"down", "up"}));
}

TEST_F(PointerTest, DragsGoToTheDragHandlerAfterTheThreshold) {
    auto* trigger = front->gameObject()->addComponent<EventTrigger>();
    std::vector<glm::vec2> drags;
    int begins = 0, ends = 0;
    trigger->beginDrag.connect([&](PointerEventData&) { ++begins; });
    trigger->drag.connect([&](PointerEventData& e) { drags.push_back(e.delta); });
    trigger->endDrag.connect([&](PointerEventData&) { ++ends; });
    fingerDown(1, centre);
    engine.step();
    fingerMove(1, centre + glm::vec2(4, 0));  // under the 10-pixel threshold
    engine.step();
    EXPECT_EQ(begins, 0);
    fingerMove(1, centre + glm::vec2(24, 0));
    engine.step();
    // A second move beyond the threshold, to tell a drag's step from its total distance.
    fingerMove(1, centre + glm::vec2(30, 0));
    engine.step();
    fingerUp(1, centre + glm::vec2(30, 0));
    engine.step();
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(ends, 1);
    ASSERT_EQ(drags.size(), 2u);
    // The delta counts from the previous move, not from the press: 24 - 4 = 20, then 30 - 24 = 6.
    // The first drag comes in the same frame as the begin, which is why two moves give two drags.
    EXPECT_NEAR(drags[0].x, 20, 1e-3);
    EXPECT_NEAR(drags[1].x, 6, 1e-3);
}

TEST_F(PointerTest, DraggingAParentCancelsTheChildsPress) {
    auto* trigger = back->gameObject()->addComponent<EventTrigger>();
    int drags = 0;
    trigger->drag.connect([&](PointerEventData&) { ++drags; });
    Button* button = createButton(canvas, "B", "B");
    // Under the back image, the button has an ancestor that handles drags, and a drag that starts
    // on the button goes there.
    button->gameObject()->setParent(back->gameObject(), false);
    button->gameObject()->getComponent<RectTransform>()->anchoredPosition(
        {0, 220});  // clear of the front image
    int clicks = 0;
    button->onClick.connect([&] { ++clicks; });
    engine.step();
    const glm::vec2 at = centre + glm::vec2(0, 220);
    fingerDown(1, at);
    engine.step();
    EXPECT_TRUE(button->isPressed());
    // 40 pixels is past the threshold, so the back image's drag begins and takes the press away
    // from the button.
    fingerMove(1, at + glm::vec2(40, 0));
    engine.step();
    EXPECT_FALSE(button->isPressed());
    // Returns to the point of the press, so the release happens over the button again. The missing
    // click then comes from the cancelled press and not from where the finger was lifted.
    fingerMove(1, at);
    engine.step();
    fingerUp(1, at);
    engine.step();
    // One drag for the move out and one for the move back.
    EXPECT_EQ(drags, 2);
    EXPECT_EQ(clicks, 0);
}

}  // namespace
}  // namespace zt::ui
