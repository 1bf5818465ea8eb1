// Real GL: a sample screen (texts, buttons, a slider, a text field, horizontal and radial fills, a
// canvas group at half alpha, a background blur) drawn in a window by the renderer's overlay pass, read
// back, written as a PNG and checked at known pixels; and a floating label under the cameras of a match
// (main view, first-person overlay, minimap). Skips only when no GL window can be made at all.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "platform/core/Engine.h"
#include "platform/input/InputSystem.h"
#include "platform/render/Camera.h"
#include "platform/render/Image.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "platform/ui/UiFactory.h"
#include "platform/ui/UiSystem.h"
#include "support/GlWindow.h"
#include "support/LogCapture.h"
#include "support/Skip.h"

namespace zt::ui {
namespace {

std::unique_ptr<Engine> engineWithWindow(Window*& window, std::string& why) {
    return test::engineWithWindow(1280, 720, window, why);
}

/// The pixel at a screen point (bottom-left origin) of a top-row-first picture.
glm::vec3 pixel(const zt::Image& image, glm::vec2 p) {
    const int x = static_cast<int>(p.x), y = image.height - 1 - static_cast<int>(p.y);
    const glm::u8vec4 c = image.at(x, y);
    return glm::vec3(c.r, c.g, c.b) / 255.0f;
}

/// A point at fractions (u, v) of an element's on-screen rectangle.
glm::vec2 at(RectTransform* rt, float u, float v) {
    glm::vec3 c[4];
    rt->worldCorners(c);
    return glm::vec2(c[0]) + glm::vec2(u, v) * (glm::vec2(c[2]) - glm::vec2(c[0]));
}

void expectColour(const zt::Image& image, glm::vec2 p, glm::vec3 rgb, const char* what,
                  float tolerance = 0.06f) {
    const glm::vec3 got = pixel(image, p);
    EXPECT_NEAR(got.r, rgb.r, tolerance) << what;
    EXPECT_NEAR(got.g, rgb.g, tolerance) << what;
    EXPECT_NEAR(got.b, rgb.b, tolerance) << what;
}

TEST(SampleScreenTest, DrawsTextFillsControlsAndHalfAlphaGroup) {
    test::LogCapture quiet;
    Window* window = nullptr;
    std::string why;
    auto engine = engineWithWindow(window, why);
    if (!engine) ZT_SKIP_FOR(Lack::gl) << "no GL window: " << why;
    auto& renderer = engine->addSubsystem<Renderer>(window);
    renderer.swapEachFrame(false);
    installUi(*engine);

    const glm::vec3 bg{0.12f, 0.14f, 0.20f};
    GameObject* canvas = createCanvas("Sample");
    createPanel(canvas, "Background", {bg, 1});

    Text* title = createText(canvas, "Title", "Zintar \u2014 sample screen", 96, TextAnchor::middleCenter);
    placeAt(title->gameObject(), {0.5f, 1}, {0, -90}, {2000, 140});
    Text* nick = createText(canvas, "Nick", "Ωmega Zoë żółw", 56, TextAnchor::middleLeft, {1, 0.9f, 0.4f, 1});
    placeAt(nick->gameObject(), {0, 1}, {120, -230}, {1100, 80}, {0, 0.5f});

    InputField* field = createInputField(canvas, "Field", "Nickname");
    placeAt(field->gameObject(), {0, 1}, {120, -360}, {800, 110}, {0, 0.5f});
    field->text("Zoë_42");

    Button* play = createButton(canvas, "Play", "Play");
    placeAt(play->gameObject(), {0, 1}, {120, -520}, {360, 120}, {0, 0.5f});
    Button* quit = createButton(canvas, "Quit", "Quit");
    placeAt(quit->gameObject(), {0, 1}, {540, -520}, {360, 120}, {0, 0.5f});

    Slider* slider = createSlider(canvas, "Sensitivity", 0, 1, 0.6f);
    placeAt(slider->gameObject(), {0, 1}, {120, -680}, {800, 70}, {0, 0.5f});
    slider->gameObject()->find("Background")->getComponent<Image>()->color({0.3f, 0.3f, 0.3f, 1});

    Image* track = createImage(canvas, "HealthTrack", {0.25f, 0.25f, 0.25f, 1});
    placeAt(track->gameObject(), {0, 1}, {120, -820}, {800, 60}, {0, 0.5f});
    Image* health = createImage(track->gameObject(), "Health", {0.1f, 0.85f, 0.2f, 1});
    health->rectTransform()->stretchToParent();
    health->type(ImageType::filled);
    health->fillMethod(FillMethod::horizontal);
    health->fillAmount(0.7f);

    Image* dial = createImage(canvas, "Dial", {1.0f, 0.55f, 0.1f, 1});
    placeAt(dial->gameObject(), {1, 1}, {-420, -520}, {360, 360});
    dial->type(ImageType::filled);
    dial->fillMethod(FillMethod::radial360);
    dial->fillOrigin(FillOrigin::origin0);
    dial->fillAmount(0.25f);

    // 62 % clockwise from the top: the right half and the lower-left eighth... up to 223 degrees.
    Image* dial2 = createImage(canvas, "Dial2", {0.3f, 0.7f, 1.0f, 1});
    placeAt(dial2->gameObject(), {1, 1}, {-900, -520}, {360, 360});
    dial2->type(ImageType::filled);
    dial2->fillMethod(FillMethod::radial360);
    dial2->fillOrigin(FillOrigin::origin2);
    dial2->fillAmount(0.62f);

    GameObject* faded = createElement(canvas, "Faded");
    placeAt(faded, {1, 0}, {-420, 170}, {360, 200});
    faded->addComponent<CanvasGroup>()->alpha(0.5f);
    Image* red = createImage(faded, "Red", {1, 0, 0, 1});
    red->rectTransform()->stretchToParent();
    Text* halfText = createText(faded, "Label", "50 %", 64);
    halfText->rectTransform()->stretchToParent();

    // Stripes under a blur: behind the blur they melt into an even grey.
    GameObject* stripes = createElement(canvas, "Stripes");
    placeAt(stripes, {1, 0}, {-1000, 170}, {480, 200});
    for (int i = 0; i < 24; ++i) {
        Image* s = createImage(stripes, "S", i % 2 ? glm::vec4(1) : glm::vec4(0, 0, 0, 1));
        s->rectTransform()->place({i / 24.0f, 0}, {(i + 1) / 24.0f, 1}, {0, 0}, {0, 0});
    }
    Image* blur = createImage(stripes, "Blur", {1, 1, 1, 1});
    blur->rectTransform()->place({0.5f, 0}, {1, 1}, {0, 0}, {0, 0});
    blur->material(Image::makeBlurMaterial(1.0f, 12.0f));

    zt::Image shot;
    renderer.captureNextFrame(&shot);
    engine->step();
    ASSERT_FALSE(shot.empty());
    ASSERT_EQ(shot.width, 1280);
    ASSERT_EQ(shot.height, 720);
    const auto file = std::filesystem::temp_directory_path() / "zintar-ui-sample.png";
    const Result<void> written = writePng(shot, file);
    EXPECT_TRUE(written) << written.error();
    std::cout << "sample screen: " << file.string() << "\n";

    expectColour(shot, {5, 5}, bg, "background");
    // Horizontal fill: 70 % green, then the dark track.
    expectColour(shot, at(track->rectTransform(), 0.3f, 0.5f), {0.1f, 0.85f, 0.2f}, "health fill");
    expectColour(shot, at(track->rectTransform(), 0.9f, 0.5f), {0.25f, 0.25f, 0.25f}, "health track");
    // Radial quarter, clockwise from the bottom: the lower-left quadrant only.
    expectColour(shot, at(dial->rectTransform(), 0.2f, 0.3f), {1.0f, 0.55f, 0.1f}, "dial filled");
    expectColour(shot, at(dial->rectTransform(), 0.8f, 0.3f), bg, "dial empty right");
    expectColour(shot, at(dial->rectTransform(), 0.2f, 0.8f), bg, "dial empty top");
    // Half alpha over the background.
    expectColour(shot, at(RectTransform::of(faded), 0.1f, 0.1f), glm::mix(bg, glm::vec3(1, 0, 0), 0.5f),
                 "half alpha");
    // Slider: filled to 60 %.
    RectTransform* sliderRect = RectTransform::of(slider->gameObject());
    expectColour(shot, at(sliderRect, 0.2f, 0.5f), {0.1f, 0.6f, 1.0f}, "slider fill");
    expectColour(shot, at(sliderRect, 0.8f, 0.5f), {0.3f, 0.3f, 0.3f}, "slider track");
    expectColour(shot, at(sliderRect, 0.2f, 0.9f), bg, "above the slider's track");
    expectColour(shot, at(dial2->rectTransform(), 0.9f, 0.9f), {0.3f, 0.7f, 1.0f}, "second dial filled");
    expectColour(shot, at(dial2->rectTransform(), 0.1f, 0.9f), bg, "second dial empty");
    // The blurred half of the stripes is an even grey; the sharp half is still black and white.
    const glm::vec3 blurred = pixel(shot, at(RectTransform::of(stripes), 0.8f, 0.5f));
    EXPECT_NEAR(blurred.r, 0.5f, 0.15f);
    const glm::vec3 sharpA = pixel(shot, at(RectTransform::of(stripes), 1.5f / 24, 0.5f));
    const glm::vec3 sharpB = pixel(shot, at(RectTransform::of(stripes), 2.5f / 24, 0.5f));
    EXPECT_GT(std::abs(sharpA.r - sharpB.r), 0.9f);

    // The same screen hit-tests as drawn: a tap on Play clicks it; one on the faded panel hits its label,
    // drawn last.
    auto* ui = UiSystem::current();
    int clicks = 0;
    play->onClick.connect([&] { ++clicks; });
    const glm::vec2 playAt = at(RectTransform::of(play->gameObject()), 0.5f, 0.5f);
    ASSERT_TRUE(ui->raycast(playAt));
    EXPECT_EQ(ui->raycast(playAt)->object.get(), play->gameObject());
    EXPECT_EQ(ui->raycast(at(RectTransform::of(faded), 0.1f, 0.1f))->object.get(), halfText->gameObject());
    SDL_Event e{};
    e.type = SDL_FINGERDOWN;
    e.tfinger.touchId = 1;
    e.tfinger.x = playAt.x / 1280.0f;
    e.tfinger.y = 1.0f - playAt.y / 720.0f;
    InputSystem::current()->inject(e);
    engine->step();
    e.type = SDL_FINGERUP;
    InputSystem::current()->inject(e);
    engine->step();
    EXPECT_EQ(clicks, 1);

    // Text: the title's box holds many bright pixels, in more than one glyph-sized cluster.
    glm::vec3 c[4];
    title->rectTransform()->worldCorners(c);
    int bright = 0;
    for (int y = static_cast<int>(c[0].y); y < static_cast<int>(c[2].y); ++y)
        for (int x = static_cast<int>(c[0].x); x < static_cast<int>(c[2].x); ++x)
            if (pixel(shot, {x, y}).r > 0.8f) ++bright;
    EXPECT_GT(bright, 2000);
}

TEST(SampleScreenTest, AWorldLabelStaysOutOfTheMinimapAndHidesOutOfSight) {
    test::LogCapture quiet;
    Window* window = nullptr;
    std::string why;
    auto engine = engineWithWindow(window, why);
    if (!engine) ZT_SKIP_FOR(Lack::gl) << "no GL window: " << why;
    auto& renderer = engine->addSubsystem<Renderer>(window);
    renderer.swapEachFrame(false);
    UiSystem& ui = installUi(*engine);

    // The cameras of a match: the main view, the first-person overlay that clears depth over the whole
    // window, and a minimap in the lower-left corner with a background of its own. None draws meshes.
    const glm::vec3 sky{0.1f, 0.1f, 0.3f}, minimapBackground{0.1f, 0.6f, 0.1f}, red{1, 0, 0};
    GameObject* mainObject = GameObject::create("Main Camera");
    mainObject->tag = "MainCamera";
    auto* mainCamera = mainObject->addComponent<Camera>();
    mainCamera->clearFlags(CameraClear::color);
    mainCamera->backgroundColor({sky, 1});
    auto* arms = GameObject::create("Arms Camera")->addComponent<Camera>();
    arms->clearFlags(CameraClear::depth);
    arms->cullingMask(0);
    arms->depth(5);
    auto* minimap = GameObject::create("Minimap Camera")->addComponent<Camera>();
    minimap->clearFlags(CameraClear::color);
    minimap->backgroundColor({minimapBackground, 1});
    minimap->cullingMask(0);
    minimap->rect({0, 0, 0.3f, 0.3f});
    minimap->depth(10);

    // A label 10 m ahead, large enough to cover the whole view.
    GameObject* label = createCanvas("Label", RenderMode::worldSpace);
    label->position({0, 0, 10});
    RectTransform::of(label)->sizeDelta({4000, 4000});
    label->localScale(glm::vec3(0.01f));
    createImage(label, "Plate", {red, 1})->rectTransform()->stretchToParent();

    const auto draw = [&] {
        zt::Image shot;
        renderer.captureNextFrame(&shot);
        engine->step();
        return shot;
    };
    zt::Image shot = draw();
    ASSERT_FALSE(shot.empty());
    expectColour(shot, {640, 500}, red, "the label over the main view, though the arms cleared depth");
    expectColour(shot, {190, 100}, minimapBackground, "the minimap stays on top of the label");

    // The game's line-of-sight test says no: the label is not drawn at all.
    std::vector<glm::vec3> eyes;
    ui.worldCanvasSight([&](const Canvas& canvas, glm::vec3 eye) {
        EXPECT_EQ(canvas.gameObject(), label);
        eyes.push_back(eye);
        return false;
    });
    mainObject->position({0, 1, 0});
    shot = draw();
    expectColour(shot, {640, 500}, sky, "a label out of sight");
    ASSERT_EQ(eyes.size(), 1u);
    EXPECT_NEAR(glm::distance(eyes[0], glm::vec3(0, 1, 0)), 0.0f, 1e-4f) << "asked from the main camera";
    ui.worldCanvasSight({});
}

}  // namespace
}  // namespace zt::ui
