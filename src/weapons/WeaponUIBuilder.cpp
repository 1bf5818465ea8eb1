#include "weapons/WeaponUIBuilder.h"

#include <memory>

#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiFactory.h"
#include "weapons/HudTextures.h"
#include "weapons/WeaponUIManager.h"

namespace zt {

namespace {

// Above the 3D view, below the player's HUD (4), the touch controls (5) and every panel: the scope's
// black mask must leave the health bar, the buttons and the corner map in sight.
constexpr int kCanvasSortingOrder = 3;
const ui::Color kWhite{1, 1, 1, 0.9f};

// Pictures and texts here are made through this helper and the next, which switch raycasts off. A
// widget added without them has to do that itself, or it may take touches.
ui::Image* image(GameObject* o, ui::TexturePtr texture, ui::Color color = kWhite) {
    auto* img = o->addComponent<ui::Image>();
    img->texture(std::move(texture));
    img->color(color);
    img->raycastTarget(false);
    return img;
}

ui::Text* text(GameObject* o, std::string value, float size, ui::TextAnchor alignment, ui::Color color) {
    auto* t = o->addComponent<ui::Text>();
    t->text(std::move(value));
    t->fontSize(size);
    t->alignment(alignment);
    t->color(color);
    t->bold(true);
    t->wrap(false);
    t->raycastTarget(false);
    return t;
}

/// An animator that fades its object's CanvasGroup through the "alpha" curve.
void fader(GameObject* o, ControllerPtr controller) {
    auto* group = o->addComponent<ui::CanvasGroup>();
    // Invisible from the start: the flash is a white picture over the whole screen and would cover
    // the view until the first animation update.
    group->alpha(0);
    group->blocksRaycasts(false);
    group->interactable(false);
    o->addComponent<Animator>(std::move(controller));
    o->addComponent<AnimatedAlpha>();
}

// Makes a one-layer controller with an empty rest state and `state`, which plays the keys. No
// transitions are set up, so `state` has to be played by name. `keys` must not be empty and must
// end with its latest key, whose time becomes the clip's length.
ControllerPtr fadeController(const char* restState, const char* state, std::vector<Key<float>> keys) {
    auto clip = std::make_shared<AnimationClip>(state, keys.back().time, false);
    for (const auto& k : keys)
        clip->curve("alpha", k.time, k.value);
    auto c = std::make_shared<AnimatorController>();
    c->clip(clip);
    auto& layer = c->layer("Base");
    layer.defaultState = restState;
    layer.states.push_back({.name = restState});
    layer.states.push_back({.name = state, .clip = state});
    return c;
}

}  // namespace

ControllerPtr hitMarkerController() {
    // Up to full strength within 0.04 s, then down to nothing at 0.3 s.
    static const ControllerPtr c = fadeController("Hidden", "GoInFadeOut", {{0, 0}, {0.04f, 1}, {0.3f, 0}});
    return c;
}

ControllerPtr scopeFlashController() {
    // The first key is already 0.85, so the screen turns white at once and only the way out is
    // gradual.
    static const ControllerPtr c = fadeController("Idle", "Flash", {{0, 0.85f}, {0.2f, 0}});
    return c;
}

void AnimatedAlpha::onAfterAnimation() {
    auto* animator = getComponent<Animator>();
    auto* group = getComponent<ui::CanvasGroup>();
    // The alpha is written after each animation update, so a value set on the group by hand does
    // not last. Without an animator or a group nothing happens.
    if (animator && group) group->alpha(animator->curveValue("alpha"));
}

WeaponUIManager* buildWeaponUI(GameObject& gun, const WeaponDefinition& weapon) {
    GameObject* root = GameObject::create("WeaponUI", &gun);
    auto* canvas = root->addComponent<ui::Canvas>();
    canvas->sortingOrder(kCanvasSortingOrder);
    auto* ui = root->addComponent<WeaponUIManager>();

    // The scope, first so that every other widget (the rounds left) draws over it: a lens in the middle,
    // black everywhere around it. The canvas scales evenly by width and height, so on a screen wider than
    // the reference the lens is shorter than the screen: bars on all four sides, each reaching from the
    // lens's edge to the screen's (they overlap in the corners).
    constexpr float lensSide = 1080, barInset = lensSide / 2 - 1;
    GameObject* scope = ui::createStretchedElement(root, "Scope");
    image(ui::createElement(scope, "Lens", {0.5f, 0.5f}, {0, 0}, {lensSide, lensSide}), hud::scopeTexture(),
          {1, 1, 1, 1});
    struct Bar {
        const char* name;
        glm::vec2 anchorMin, anchorMax, offsetMin, offsetMax;
    };
    for (const Bar& b : {Bar{"LeftBar", {0, 0}, {0.5f, 1}, {0, 0}, {-barInset, 0}},
                         Bar{"RightBar", {0.5f, 0}, {1, 1}, {barInset, 0}, {0, 0}},
                         Bar{"TopBar", {0, 0.5f}, {1, 1}, {0, barInset}, {0, 0}},
                         Bar{"BottomBar", {0, 0}, {1, 0.5f}, {0, 0}, {0, -barInset}}}) {
        GameObject* bar = GameObject::create(b.name, scope);
        auto* rect = ui::RectTransform::of(bar);
        rect->anchors(b.anchorMin, b.anchorMax);
        rect->offsetMin(b.offsetMin);
        rect->offsetMax(b.offsetMax);
        image(bar, ui::Texture::white(), {0, 0, 0, 1});
    }
    scope->setActive(false);
    ui->sniperCrosshair = scope;

    // Rounds left, bottom right: the number beside the gun's picture, which drains as the gun fires.
    GameObject* ammo = ui::createElement(root, "Ammo", {1, 0}, {-300, 110}, {520, 160});
    GameObject* back = ui::createElement(ammo, "IconBack", {0.5f, 0.5f}, {90, 0}, {300, 150});
    image(back, weapon.weaponIcon, {1, 1, 1, 0.25f})->preserveAspect(true);
    GameObject* icon = ui::createElement(ammo, "Icon", {0.5f, 0.5f}, {90, 0}, {300, 150});
    auto* iconImage = image(icon, weapon.weaponIcon, {1, 1, 1, 0.95f});
    iconImage->preserveAspect(true);
    iconImage->type(ui::ImageType::filled);
    iconImage->fillMethod(ui::FillMethod::horizontal);
    ui->currentAmmoIcon = iconImage;
    GameObject* count = ui::createElement(ammo, "Count", {0.5f, 0.5f}, {-170, 0}, {180, 110});
    ui->currentAmmoText =
        text(count, std::to_string(weapon.magazine), 80, ui::TextAnchor::middleRight, kWhite);

    // The normal crosshair: four lines around the centre.
    GameObject* crosshair = ui::createElement(root, "Crosshair", {0.5f, 0.5f}, {0, 0}, {120, 120});
    struct Line {
        const char* name;
        glm::vec2 position, size;
    };
    for (const Line& l : {Line{"Top", {0, 30}, {5, 26}}, Line{"Bottom", {0, -30}, {5, 26}},
                          Line{"Left", {-30, 0}, {26, 5}}, Line{"Right", {30, 0}, {26, 5}}})
        image(ui::createElement(crosshair, l.name, {0.5f, 0.5f}, l.position, l.size), ui::Texture::white());
    ui->baseCrosshair = crosshair;

    GameObject* outOfRange = ui::createElement(root, "OutOfRange", {0.5f, 0.5f}, {0, -110}, {600, 60});
    text(outOfRange, "OUT OF RANGE", 40, ui::TextAnchor::middleCenter, {1.0f, 0.55f, 0.2f, 0.95f});
    outOfRange->setActive(false);
    ui->outOfRangeText = outOfRange;

    GameObject* marker = ui::createElement(root, "HitMarker", {0.5f, 0.5f}, {0, 0}, {64, 64});
    image(marker, hud::hitMarkerTexture(), {1, 1, 1, 1});
    fader(marker, hitMarkerController());
    ui->targetHit = marker;

    GameObject* charge = ui::createElement(root, "Charge", {0.5f, 0.5f}, {0, 0}, {150, 150});
    auto* ring = image(charge, hud::ringTexture(), {0.45f, 0.9f, 1.0f, 0.9f});
    ring->type(ui::ImageType::filled);
    ring->fillMethod(ui::FillMethod::radial360);
    ring->fillOrigin(ui::FillOrigin::origin2);
    ring->fillAmount(0);
    ui->chargeShotIndicator = ring;
    if (!weapon.chargeShotWeapon) charge->setActive(false);

    GameObject* flash = ui::createStretchedElement(root, "Flash");
    auto* flashImage = image(flash, ui::Texture::white(), {1, 1, 1, 1});
    fader(flash, scopeFlashController());
    ui->flashEffect = flashImage;
    return ui;
}

}  // namespace zt
