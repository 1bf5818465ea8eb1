// Buttons, sliders and the text field driven by touches and keys.
#include <gtest/gtest.h>

#include "platform/ui/UiFactory.h"
#include "platform/ui/UiFixture.h"

namespace zt::ui {
namespace {

class ControlsTest : public ::testing::Test, public test::UiFixture {
  protected:
    ControlsTest() : UiFixture(2340, 1080) { canvas = createCanvas("Canvas"); }
    GameObject* canvas = nullptr;
    static constexpr glm::vec2 centre{1170, 540};
};

TEST_F(ControlsTest, ButtonClicksOnlyWhileInteractable) {
    int clicks = 0;
    Button* b = createButton(canvas, "B", "Play", [&] { ++clicks; });
    engine.step();
    tap(centre);
    EXPECT_EQ(clicks, 1);
    b->interactable(false);
    tap(centre);
    b->interactable(true);
    canvas->getComponent<CanvasGroup>()->interactable(false);
    tap(centre);
    EXPECT_EQ(clicks, 1);
    canvas->getComponent<CanvasGroup>()->interactable(true);
    tap(centre);
    EXPECT_EQ(clicks, 2);
}

TEST_F(ControlsTest, SliderFollowsThePointerAndReportsChanges) {
    Slider* s = createSlider(canvas, "S", 0.5f, 2.5f, 0.5f);  // 600 wide at the centre
    std::vector<float> changes;
    s->onValueChanged.connect([&](float v) { changes.push_back(v); });
    engine.step();
    // Pressing at three quarters of the handle's slide area.
    fingerDown(1, centre + glm::vec2(150, 0));
    engine.step();
    EXPECT_NEAR(s->normalizedValue(), 0.75f, 1e-3);
    EXPECT_NEAR(s->value(), 2.0f, 1e-3);
    // Dragging starts at once and clamps at the end.
    fingerMove(1, centre + glm::vec2(900, 0));
    engine.step();
    fingerUp(1, centre + glm::vec2(900, 0));
    engine.step();
    EXPECT_FLOAT_EQ(s->value(), 2.5f);
    EXPECT_EQ(changes.size(), 2u);
    // The fill reaches the value; the handle sits on it.
    EXPECT_FLOAT_EQ(s->fillRect()->anchorMax().x, 1.0f);
    EXPECT_FLOAT_EQ(s->handleRect()->anchorMin().x, 1.0f);
    s->setValueWithoutNotify(0.5f);
    EXPECT_EQ(changes.size(), 2u);
    EXPECT_FLOAT_EQ(s->fillRect()->anchorMax().x, 0.0f);
    s->normalizedValue(0.5f);
    EXPECT_EQ(changes.size(), 3u);
    EXPECT_FLOAT_EQ(changes.back(), 1.5f);
}

TEST_F(ControlsTest, TextFieldTakesUnicodeTextAndEditKeysWhileFocused) {
    InputField* f = createInputField(canvas, "Name", "Nickname");
    std::vector<std::string> ended;
    f->onEndEdit.connect([&](const std::string& t) { ended.push_back(t); });
    engine.step();
    text("ignored");  // not focused yet
    engine.step();
    EXPECT_EQ(f->text(), "");
    EXPECT_TRUE(f->placeholder()->gameObject()->activeSelf());

    tap(centre);
    EXPECT_TRUE(f->isFocused());
    text("Zoë");
    key(SDL_SCANCODE_BACKSPACE, true);  // in order: the ë goes again
    text("é狼\x01");                    // a control character is dropped
    engine.step();
    EXPECT_EQ(f->text(), "Zoé狼");
    EXPECT_EQ(f->textComponent()->text(), "Zoé狼");
    EXPECT_FALSE(f->placeholder()->gameObject()->activeSelf());
    key(SDL_SCANCODE_LEFT, true);
    key(SDL_SCANCODE_BACKSPACE, true);
    key(SDL_SCANCODE_RETURN, true);
    engine.step();
    EXPECT_EQ(f->text(), "Zo狼");
    EXPECT_FALSE(f->isFocused());
    EXPECT_EQ(ended, std::vector<std::string>{"Zo狼"});

    // Escape puts back the text from before the edit.
    key(SDL_SCANCODE_RETURN, false);
    tap(centre);
    text("xyz");
    key(SDL_SCANCODE_ESCAPE, true);
    engine.step();
    EXPECT_EQ(f->text(), "Zo狼");

    // A tap elsewhere ends the edit; the limit counts characters, not bytes.
    f->characterLimit(4);
    tap(centre);
    text("狼狼狼");
    engine.step();
    tap({50, 50});
    EXPECT_EQ(f->text(), "Zo狼狼");
    EXPECT_FALSE(f->isFocused());
}

}  // namespace
}  // namespace zt::ui
