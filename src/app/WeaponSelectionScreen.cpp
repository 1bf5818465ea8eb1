// The weapon-selection panel: a tab per category (assault rifles, sniper rifles, SMGs) over a page of
// cards each, the selection line and the confirm button; and, outside the panel, the button that reopens
// it while the player is dead.
#include "app/LobbyScene.h"
#include "app/ScreenStyle.h"
#include "platform/core/GameObject.h"
#include "platform/core/Templates.h"
#include "platform/ui/LayoutGroup.h"
#include "player/FixedButton.h"
#include "ui/SelectWeaponUI.h"
#include "ui/TabButton.h"
#include "ui/TabGroup.h"
#include "ui/WeaponCardUI.h"

namespace zt::app {

namespace {

using ui::TextAnchor;

// The page area is 0.96 × 2040 = 1958 units wide and 0.61 × 920 = 561 high. Three cards with two
// gaps of 60 take 1920, so a fourth would not fit, and a card has about 21 units to spare in
// height.
constexpr glm::vec2 kCardSize{600, 540};  // fits the pages between the tabs and the selection line

// Adds one stat row whose bottom edge is at the fraction y of the card's height: caption on the
// left, dark bar on the right. Returns the inner fill image, which the card keeps so that the
// bar's level can be changed later.
ui::Image* statBar(GameObject* card, const std::string& caption, float y) {
    style::label(card, caption, caption, 34, TextAnchor::middleLeft, {0.07f, y}, {0.42f, y + 0.07f},
                 style::dimText);
    ui::Image* back = ui::createImage(card, caption + " Back", {0, 0, 0, 0.5f});
    back->rectTransform()->anchors({0.42f, y + 0.015f}, {0.93f, y + 0.055f});
    back->rectTransform()->offsetMin({0, 0});
    back->rectTransform()->offsetMax({0, 0});
    back->raycastTarget(false);
    ui::Image* fill = ui::createImage(back->gameObject(), "Fill", style::accent);
    fill->rectTransform()->stretchToParent();
    // The fill spans the whole bar and is cut off horizontally by its fill amount, so a level
    // change needs no change to its rectangle.
    fill->type(ui::ImageType::filled);
    fill->fillMethod(ui::FillMethod::horizontal);
    fill->raycastTarget(false);
    return fill;
}

// The builder creates the card's parts and stores pointers to them in the WeaponCardUI on the
// root. Name and icon stay blank here, since one template serves all weapons.
TemplateRef weaponCardTemplate() {
    return Templates::define("ui/weapon-card", [](GameObject& root) {
        ui::RectTransform::of(&root)->sizeDelta(kCardSize);
        auto* background = root.addComponent<ui::Image>();
        auto* card = root.addComponent<WeaponCardUI>();
        // The card component has to exist before this line, because the background takes its
        // starting colour from it.
        background->color(card->colorIdle);
        ui::Text* name =
            style::label(&root, "Name", "", 54, TextAnchor::middleCenter, {0, 0.85f}, {1, 0.98f});
        card->weaponName = name;
        ui::Image* icon = ui::createImage(&root, "Icon", {1, 1, 1, 1});
        icon->rectTransform()->anchors({0.08f, 0.47f}, {0.92f, 0.84f});
        icon->rectTransform()->offsetMin({0, 0});
        icon->rectTransform()->offsetMax({0, 0});
        icon->preserveAspect(true);
        // Pointer hits pass through the picture to the card's background.
        icon->raycastTarget(false);
        card->weaponImage = icon;
        // Rows are 0.10 apart and captions 0.07 high, which leaves gaps of 0.03. The top row ends
        // at 0.41, below the icon's lower edge at 0.47.
        card->damage = statBar(&root, "Damage", 0.34f);
        card->speed = statBar(&root, "Speed", 0.24f);
        card->precision = statBar(&root, "Precision", 0.14f);
        card->magazine = statBar(&root, "Magazine", 0.04f);
    });
}

TemplateRef noWeaponTemplate() {
    return Templates::define("ui/no-weapon", [](GameObject& root) {
        ui::RectTransform::of(&root)->sizeDelta({900, 200});
        style::label(&root, "Text", "No weapon available", 56, TextAnchor::middleCenter, {0, 0}, {1, 1},
                     style::dimText);
    });
}

// The row leaves the cards' own size alone and packs them around the centre. With control or
// forced expansion on, the layout could resize or spread them. Two cards take 600 + 60 + 600 =
// 1260 units, leaving about 349 free on either side.
GameObject* cardPage(GameObject* pages, const std::string& name) {
    GameObject* page = ui::createElement(pages, name);
    page->getComponent<ui::RectTransform>()->stretchToParent();
    auto* row = page->addComponent<ui::HorizontalLayoutGroup>();
    row->spacing(60);
    row->childAlignment(TextAnchor::middleCenter);
    row->childControlWidth(false);
    row->childControlHeight(false);
    row->childForceExpandWidth(false);
    row->childForceExpandHeight(false);
    return page;
}

}  // namespace

// The canvas root carries the SelectWeaponUI and has two children, the panel and the reopen
// button, so hiding the panel leaves both the component and that button active.
SelectWeaponUI* buildWeaponSelection() {
    GameObject* root = style::canvas("Weapon Selection", 40);
    GameObject* panel = ui::createElement(root, "Select Weapon Panel");
    panel->getComponent<ui::RectTransform>()->stretchToParent();
    ui::createPanel(panel, "Backdrop", style::backdrop);
    GameObject* frame = ui::createImage(panel, "Frame", style::panel)->gameObject();
    // Clear of the status line in the bottom-left corner.
    ui::placeAt(frame, {0.5f, 0.5f}, {0, 30}, {2040, 920});
    style::label(frame, "Title", "Choose your weapon", 72, TextAnchor::middleLeft, {0.04f, 0.87f},
                 {0.6f, 0.98f});

    // The tabs sit outside the pages' object: every child of the group's object is a page.
    GameObject* tabs = ui::createElement(frame, "Tabs");
    tabs->getComponent<ui::RectTransform>()->anchors({0.04f, 0.76f}, {0.96f, 0.86f});
    tabs->getComponent<ui::RectTransform>()->offsetMin({0, 0});
    tabs->getComponent<ui::RectTransform>()->offsetMax({0, 0});
    GameObject* pages = ui::createElement(frame, "Pages");
    pages->getComponent<ui::RectTransform>()->anchors({0.02f, 0.14f}, {0.98f, 0.75f});
    pages->getComponent<ui::RectTransform>()->offsetMin({0, 0});
    pages->getComponent<ui::RectTransform>()->offsetMax({0, 0});

    auto* group = pages->addComponent<TabGroup>();
    group->buttonsParent = tabs;
    group->activeColor = style::accent;
    group->idleColor = style::buttonColor;
    // Keep this order the same as that of the cardPage calls below, so that tabs and pages list
    // the categories alike.
    const char* captions[] = {"Assault rifles", "Sniper rifles", "SMGs"};
    for (int i = 0; i < 3; ++i) {
        ui::Image* tab = ui::createImage(tabs, captions[i], style::buttonColor);
        // Each tab gets a third of the bar less 0.005 at both ends; the middle one runs from 0.338
        // to 0.662, and neighbours are 0.01 apart.
        tab->rectTransform()->anchors({static_cast<float>(i) / 3.0f + 0.005f, 0},
                                      {static_cast<float>(i + 1) / 3.0f - 0.005f, 1});
        tab->rectTransform()->offsetMin({0, 0});
        tab->rectTransform()->offsetMax({0, 0});
        style::label(tab->gameObject(), "Label", captions[i], 44, TextAnchor::middleCenter, {0, 0}, {1, 1});
        tab->gameObject()->addComponent<TabButton>()->tabGroup = group;
    }

    auto* select = root->addComponent<SelectWeaponUI>();
    select->assaultRifles = cardPage(pages, "Assault Rifles");
    select->sniperRifles = cardPage(pages, "Sniper Rifles");
    select->smg = cardPage(pages, "SMGs");
    select->weaponCardUIPrefab = weaponCardTemplate();
    select->noWeaponAvailableText = noWeaponTemplate();
    select->selectWeaponPanel = panel;
    ui::Text* selected =
        style::label(frame, "Selected Weapon", "", 46, TextAnchor::middleLeft, {0.04f, 0.02f}, {0.6f, 0.12f});
    select->selectedWeaponText = selected;
    // The click callback holds a handle rather than the raw pointer, so a click after the
    // component is gone does nothing.
    Handle<SelectWeaponUI> self(select);
    ui::Button* confirm = style::button(
        frame, "Confirm", "Confirm", {1, 0}, {-280, 75}, {440, 120},
        [self] {
            if (SelectWeaponUI* s = self.get()) s->confirm();
        },
        style::accent);
    if (GameObject* text = confirm->gameObject()->find("Label"))
        text->getComponent<ui::Text>()->color(style::accentDark);
    select->confirmButton = confirm->gameObject();

    // Shown by the panel only while the local player is dead: left of the respawn countdown, level with
    // it (the countdown is 520 wide, centred 300 above the middle), above the scoreboard a dead player
    // may hold open and right of the settings and scores buttons.
    ui::Image* reopen = ui::createImage(root, "Change Weapon Button", style::buttonColor);
    // Spans -700 to -280 horizontally, which leaves 20 units before the countdown's left edge at
    // -260.
    ui::placeAt(reopen->gameObject(), {0.5f, 0.5f}, {-490, 295}, {420, 90});
    style::label(reopen->gameObject(), "Label", "Change weapon", 44, TextAnchor::middleCenter, {0, 0},
                 {1, 1});
    select->showPanelButton = reopen->gameObject()->addComponent<FixedButton>();
    reopen->gameObject()->setActive(false);
    return select;
}

}  // namespace zt::app
