/*
 * Builds the object trees that show a creative, one for banners and one for interstitials. Each
 * builder starts with a root canvas that survives scene loads, adds a coloured box, and fills it
 * with a badge and labels placed by fractions of that box. Nothing here keeps a reference to the
 * result, so the caller must hold the returned root and destroy it.
 */
#include "platform/adservice/AdViews.h"

#include <string>

#include "platform/core/GameObject.h"
#include "platform/ui/TextFit.h"
#include "platform/ui/UiFactory.h"

namespace zt::ads {

namespace {

GameObject* adCanvas(const char* name, int sortingOrder) {
    GameObject* root = ui::createElement(nullptr, name);
    auto* canvas = root->addComponent<ui::Canvas>();
    canvas->sortingOrder(sortingOrder);
    GameObject::dontDestroyOnLoad(root);
    return root;
}

// The anchors are fractions of the parent, and the zero offsets make the label's rectangle match
// them exactly. The anchors must be set before fitWidth runs, since it measures that rectangle.
// Labels ignore raycasts, so a touch on the text is left to what lies beneath it.
ui::Text* label(GameObject* parent, const char* name, const std::string& text, float size,
                ui::TextAnchor align, glm::vec4 colour, glm::vec2 anchorMin, glm::vec2 anchorMax) {
    ui::Text* t = ui::createText(parent, name, text, size, align, colour);
    t->rectTransform()->anchors(anchorMin, anchorMax);
    t->rectTransform()->offsetMin({0, 0});
    t->rectTransform()->offsetMax({0, 0});
    t->raycastTarget(false);
    return t;
}

/// Makes a one-line label fit its rectangle's width less `inset` on each side: a text the service sends
/// may be longer than its box. The font shrinks to no less than `minScale` of its size, and a text still
/// too long then loses its end to an ellipsis.
void fitWidth(ui::Text* t, float inset, float minScale = 0.6f) {
    // Wrapping is turned off first because the fit is for a single line. With the default scale a
    // 45-unit font may shrink to 27 before the ellipsis is used.
    t->wrap(false);
    ui::fitToWidthWithEllipsis(*t, t->rectTransform()->rect().width - 2 * inset, t->fontSize() * minScale);
}

// The box is wider for the longer "Test Ad" text: at scale 2.4 it is 264 units wide instead of
// 105.6, and 43.2 high in both cases.
void badge(GameObject* parent, bool test, glm::vec2 anchor, glm::vec2 pivot, float scale) {
    ui::Image* back = ui::createImage(parent, "Ad Badge", {1, 0.85f, 0.2f, 1});
    ui::placeAt(back->gameObject(), anchor, {0, 0}, {test ? 110 * scale : 44 * scale, 18 * scale}, pivot);
    back->raycastTarget(false);
    label(back->gameObject(), "Text", test ? "Test Ad" : "Ad", 14 * scale, ui::TextAnchor::middleCenter,
          {0.1f, 0.1f, 0.1f, 1}, {0, 0}, {1, 1});
}

}  // namespace

GameObject* buildBannerView(const AdCreative& creative, AdSize size, AdPosition position) {
    GameObject* root = adCanvas("Ad Banner", kBannerSortingOrder);
    const float k = kUnitsPerPoint;
    const bool top = position == AdPosition::top;
    ui::Image* panel = ui::createImage(root, "Banner", creative.background);
    // Anchor and pivot share the same edge, so the panel lies flush against it and extends
    // inwards. A 320 x 50 banner becomes 960 x 150 canvas units.
    ui::placeAt(panel->gameObject(), {0.5f, top ? 1.0f : 0.0f}, {0, 0},
                {static_cast<float>(size.width) * k, static_cast<float>(size.height) * k},
                {0.5f, top ? 1.0f : 0.0f});
    GameObject* p = panel->gameObject();
    badge(p, creative.test, {0, 1}, {0, 1}, k * 0.7f);
    // Headline and body end at 0.72 of the width and the action box starts at 0.74, so long texts
    // are cut before they reach it. In a 960-unit banner each has 652.8 units.
    fitWidth(label(p, "Headline", creative.headline, 15 * k, ui::TextAnchor::middleLeft, {1, 1, 1, 1},
                   {0.04f, 0.36f}, {0.72f, 0.76f}),
             0);
    fitWidth(label(p, "Body", creative.body, 9 * k, ui::TextAnchor::middleLeft, {0.85f, 0.87f, 0.9f, 1},
                   {0.04f, 0.04f}, {0.72f, 0.36f}),
             0);
    ui::Image* action = ui::createImage(p, "Action", creative.accent);
    action->rectTransform()->anchors({0.74f, 0.18f}, {0.97f, 0.82f});
    action->rectTransform()->offsetMin({0, 0});
    action->rectTransform()->offsetMax({0, 0});
    // The inset keeps the text off the box's sides: of 220.8 units in a 960-unit banner, 202.8
    // remain for it.
    fitWidth(label(action->gameObject(), "Text", creative.callToAction, 12 * k, ui::TextAnchor::middleCenter,
                   {0.08f, 0.08f, 0.1f, 1}, {0, 0}, {1, 1}),
             3 * k);
    return root;
}

GameObject* buildInterstitialView(const AdCreative& creative, std::function<void()> onClose) {
    GameObject* root = adCanvas("Ad Interstitial", kInterstitialSortingOrder);
    // The whole screen: nothing under the advertisement takes a touch while it shows.
    ui::createPanel(root, "Backdrop", {0.02f, 0.02f, 0.03f, 0.92f});
    ui::Image* card = ui::createImage(root, "Card", creative.background);
    // The card has a fixed size in canvas units, so the fractions below resolve to fixed lengths;
    // the headline, for example, gets 0.9 of 1500, or 1350 units.
    ui::placeAt(card->gameObject(), {0.5f, 0.5f}, {0, 0}, {1500, 860});
    GameObject* c = card->gameObject();
    badge(c, creative.test, {0, 1}, {0, 1}, 2.4f);
    fitWidth(label(c, "Advertiser", creative.advertiser, 40, ui::TextAnchor::middleCenter,
                   {0.8f, 0.82f, 0.86f, 1}, {0.05f, 0.80f}, {0.95f, 0.92f}),
             0);
    fitWidth(label(c, "Headline", creative.headline, 96, ui::TextAnchor::middleCenter, {1, 1, 1, 1},
                   {0.05f, 0.52f}, {0.95f, 0.80f}),
             0);
    ui::Text* body = label(c, "Body", creative.body, 46, ui::TextAnchor::middleCenter,
                           {0.88f, 0.9f, 0.93f, 1}, {0.08f, 0.30f}, {0.92f, 0.52f});
    // The body is the one text that may take several lines, so it is not passed to fitWidth, which
    // would turn wrapping off again.
    body->wrap(true);
    ui::Image* action = ui::createImage(c, "Action", creative.accent);
    ui::placeAt(action->gameObject(), {0.5f, 0}, {0, 90}, {560, 120}, {0.5f, 0});
    action->raycastTarget(false);
    fitWidth(label(action->gameObject(), "Text", creative.callToAction, 50, ui::TextAnchor::middleCenter,
                   {0.08f, 0.08f, 0.1f, 1}, {0, 0}, {1, 1}),
             20);
    // The button only calls onClose; taking the canvas off the screen is left to that handler.
    ui::Button* close = ui::createButton(root, "Close", "\u2715", std::move(onClose));
    ui::placeAt(close->gameObject(), {1, 1}, {-40, -40}, {120, 120}, {1, 1});
    return root;
}

}  // namespace zt::ads
