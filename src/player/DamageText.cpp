/*
 * Builds the damage number's template and ends the number's life. The root carries the animator
 * and this component, while the text sits on a child that the clip moves. The event at the clip's
 * end arrives in onAnimationEvent, which destroys the whole object.
 */
#include "player/DamageText.h"

#include <memory>

#include "platform/core/GameObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "weapons/WeaponUIBuilder.h"

namespace zt {

namespace {

constexpr float kLifetime = 0.8f;  // seconds the number floats
constexpr float kRise = 60.0f;     // canvas units it rises meanwhile

ControllerPtr damageTextController() {
    // Built on the first call and shared by later ones; the lambda runs once.
    static const ControllerPtr controller = [] {
        auto clip = std::make_shared<AnimationClip>("DamageTextRise", kLifetime, false);
        clip->position("Label", 0, {0, 0, 0});
        clip->position("Label", kLifetime, {0, kRise, 0});
        clip->curve("alpha", 0, 1);
        // Full opacity holds until 0.48 s, then drops to zero by 0.8 s, so the number can be read
        // before it fades.
        clip->curve("alpha", kLifetime * 0.6f, 1);
        clip->curve("alpha", kLifetime, 0);
        // The name must match the one onAnimationEvent compares with, or the number would stay in
        // the scene.
        clip->event(kLifetime, "DestroyText");
        auto c = std::make_shared<AnimatorController>();
        c->clip(clip);
        auto& layer = c->layer("Base");
        layer.defaultState = "Rise";
        layer.states.push_back({.name = "Rise", .clip = "DamageTextRise"});
        return c;
    }();
    return controller;
}

}  // namespace

void DamageText::DestroyText() {
    GameObject::destroy(gameObject());
}

void DamageText::onAnimationEvent(const AnimationEvent& event) {
    if (event.function == "DestroyText") DestroyText();
}

TemplateRef DamageText::defineTemplate() {
    return Templates::define("DamageText", [](GameObject& root) {
        ui::RectTransform::of(&root)->sizeDelta({160, 60});
        // The clip's position keys address this child by name, so both must say "Label".
        GameObject* label = GameObject::create("Label", &root);
        ui::RectTransform::of(label)->stretchToParent();
        auto* text = label->addComponent<ui::Text>();
        text->fontSize(44);
        text->bold(true);
        text->wrap(false);
        text->alignment(ui::TextAnchor::middleCenter);
        text->color({1.0f, 0.92f, 0.3f, 1.0f});
        text->raycastTarget(false);
        auto* group = root.addComponent<ui::CanvasGroup>();
        group->blocksRaycasts(false);
        group->interactable(false);
        root.addComponent<Animator>(damageTextController());
        root.addComponent<AnimatedAlpha>();
        root.addComponent<DamageText>();
    });
}

}  // namespace zt
