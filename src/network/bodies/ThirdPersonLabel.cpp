/*
 * Builds the label's object tree in code and connects it to the components that animate it. Two
 * small helpers make the world canvases and the bar images; buildThirdPersonLabel calls them in
 * hierarchy order, then adds ThirdPersonGraphics to the root and hands it the parts. The
 * HealthManager must already be on the root, or its damage canvas is not set.
 */
#include "network/bodies/ThirdPersonLabel.h"

#include "match/HealthManager.h"
#include "network/bodies/ThirdPersonGraphics.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace zt {

namespace {

constexpr float kUnitsPerMetre = 100.0f;  // canvas units in one metre of the world

GameObject* worldCanvas(GameObject& root, const char* name, float height, glm::vec2 size) {
    GameObject* canvas = GameObject::create(name, &root);
    canvas->localPosition({0, height, 0});
    // Sizes below are in canvas units: under an unscaled root, 120 by 60 units become 1.2 by 0.6
    // metres.
    canvas->localScale(glm::vec3(1.0f / kUnitsPerMetre));
    canvas->addComponent<ui::Canvas>()->renderMode(ui::RenderMode::worldSpace);
    ui::RectTransform::of(canvas)->sizeDelta(size);
    return canvas;
}

ui::Image* bar(GameObject* parent, const char* name, ui::Color color, glm::vec2 size) {
    GameObject* o = GameObject::create(name, parent);
    auto* rect = ui::RectTransform::of(o);
    rect->anchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rect->sizeDelta(size);
    auto* image = o->addComponent<ui::Image>();
    image->color(color);
    // The label is display only, so it must not catch pointer hits.
    image->raycastTarget(false);
    return image;
}

}  // namespace

ThirdPersonGraphics* buildThirdPersonLabel(GameObject& root, float height) {
    GameObject* healthCanvas = worldCanvas(root, "HealthBarCanvas", height, {120, 60});
    // The frame is created before the fill because ThirdPersonGraphics takes the second image as
    // the one to drive. At 104 by 14 against 100 by 10, it shows a border of 2 units on every
    // side.
    bar(healthCanvas, "Frame", {0.05f, 0.05f, 0.05f, 0.75f}, {104, 14});
    ui::Image* fill = bar(healthCanvas, "Fill", {1, 1, 1, 1}, {100, 10});
    fill->type(ui::ImageType::filled);
    fill->fillMethod(ui::FillMethod::horizontal);
    // Matches the starting healthBarRatio of 0.
    fill->fillAmount(0);
    // As a child of the health canvas, the nickname turns with the bar and is hidden along with
    // it. Its centre sits 24 units, or 0.24 metres, above the bar's.
    GameObject* name = GameObject::create("Nickname", healthCanvas);
    auto* nameRect = ui::RectTransform::of(name);
    nameRect->anchors({0.5f, 0.5f}, {0.5f, 0.5f});
    nameRect->anchoredPosition({0, 24});
    nameRect->sizeDelta({300, 36});
    auto* nickname = name->addComponent<ui::Text>();
    nickname->fontSize(26);
    nickname->bold(true);
    nickname->wrap(false);
    nickname->alignment(ui::TextAnchor::middleCenter);
    nickname->raycastTarget(false);
    healthCanvas->setActive(false);  // an empty bar is hidden until the body's health shows

    // A separate canvas keeps damage numbers visible while the health canvas is inactive; with the
    // default height it sits at 2.6 metres.
    GameObject* numbers = worldCanvas(root, "DamageTextCanvas", height + 0.3f, {200, 100});

    auto* graphics = root.addComponent<ThirdPersonGraphics>();
    graphics->healthBarCanvas = healthCanvas;
    graphics->damageTextCanvas = numbers;
    graphics->nickname = nickname;
    if (auto* health = root.getComponent<HealthManager>()) health->damageTextCanvas = numbers;
    return graphics;
}

}  // namespace zt
