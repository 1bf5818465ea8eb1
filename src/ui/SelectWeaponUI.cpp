/*
 * Builds one card per gun, remembers the card last tapped and passes its template to the local
 * player's WeaponsManager on confirm. The first enable builds the cards and opens the panel; after
 * that onFrame polls the reopen button and looks for the player until one is found. Opening sets
 * the shared pause flag and limits input to this canvas, and confirm undoes both, so any other way
 * of closing the panel has to do the same.
 */
#include "ui/SelectWeaponUI.h"

#include "match/Character.h"
#include "match/CharacterType.h"
#include "match/UtilityFun.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/Text.h"
#include "settings/SettingsManager.h"
#include "ui/WeaponCardUI.h"
#include "weapons/WeaponsManager.h"
#include "weapons/WeaponsPrefabs.h"

namespace zt {

namespace {

/// Notes the frame in which a pointer went down on its object. Added beside the reopen button, so that
/// a tap that goes down and up between two frames still counts as that frame's press.
class PressWatcher : public Component, public ui::PointerDownHandler {
  public:
    // Counts only once hasDown is set, as the initial 0 could equal a real frame count.
    uint64_t downFrame = 0;
    bool hasDown = false;
    void onPointerDown(ui::PointerEventData& /*event*/) override {
        downFrame = Time::current().frameCount();
        hasDown = true;
    }
};

}  // namespace

Character* SelectWeaponUI::findLocalPlayer() {
    for (Character* c : World::findObjectsOfType<Character>())
        if (c->type == CharacterType::player) return c;
    return nullptr;
}

// Also false while a parent of the panel is inactive, even if the panel itself is switched on.
bool SelectWeaponUI::isOpen() const {
    const GameObject* panel = selectWeaponPanel.get();
    return panel && panel->activeInHierarchy();
}

WeaponCardUI* SelectWeaponUI::selectedCard() const {
    return _selectedCard.get();
}

void SelectWeaponUI::onEnable() {
    // Later enables must stop here: buildCards empties only the list of handles, so a second run
    // would put a second set of cards into the containers.
    if (_initialized) return;
    _initialized = true;
    if (Component* button = showPanelButton.get())
        _pressWatcher = button->gameObject()->addComponent<PressWatcher>();
    buildCards();
    resetSelected();
    showPanel();
}

void SelectWeaponUI::buildCards() {
    _weaponCards.clear();
    const WeaponsPrefabs* catalogue = WeaponsPrefabs::instance.get();
    // Stands in for each category when there is no catalogue, so every container then gets the
    // notice and no cards.
    static const std::vector<WeaponTemplate> none;
    const auto& assault = catalogue ? catalogue->assaultRifles : none;
    const auto& sniper = catalogue ? catalogue->sniperRifles : none;
    const auto& smgs = catalogue ? catalogue->smg : none;
    const auto addCards = [this](const std::vector<WeaponTemplate>& guns,
                                 const Handle<GameObject>& container) {
        for (const WeaponTemplate& gun : guns) {
            if (!weaponCardUIPrefab) return;
            GameObject* card = weaponCardUIPrefab.instantiate(container.get());
            auto* ui = card->getComponentInChildren<WeaponCardUI>(true);
            if (!ui) continue;
            ui->initializeCard(gun);
            _weaponCards.emplace_back(ui);
        }
    };
    addCards(assault, assaultRifles);
    addCards(sniper, sniperRifles);
    addCards(smgs, smg);
    const auto notice = [this](const std::vector<WeaponTemplate>& guns, const Handle<GameObject>& container) {
        if (guns.empty() && noWeaponAvailableText) noWeaponAvailableText.instantiate(container.get());
    };
    notice(assault, assaultRifles);
    notice(smgs, smg);
    notice(sniper, sniperRifles);
}

void SelectWeaponUI::showPanel() {
    SettingsManager::pauseInput = true;
    if (GameObject* panel = selectWeaponPanel.get()) panel->setActive(true);
    UtilityFun::onlyCanvasInteractable(gameObject());
}

// Changes the cards only and leaves _selectedCard as it is; onWeaponCardSelected replaces that
// handle right afterwards.
void SelectWeaponUI::resetSelected() {
    for (const Handle<WeaponCardUI>& card : _weaponCards)
        if (WeaponCardUI* c = card.get()) c->selected(false);
}

void SelectWeaponUI::onWeaponCardSelected(WeaponCardUI* card) {
    if (!card) return;
    resetSelected();
    _selectedCard = card;
    card->selected(true);
    if (ui::Text* text = selectedWeaponText.get()) {
        const ui::Text* name = card->weaponName.get();
        text->text("Selected weapon: " + (name ? name->text() : std::string()));
    }
}

// The panel closes and input resumes even with no card selected or no player found. The selection
// is kept, so confirming again after a reopen hands out the same gun.
void SelectWeaponUI::confirm() {
    if (WeaponCardUI* card = _selectedCard.get()) {
        if (Character* player = findLocalPlayer())
            if (auto* weapons = player->gameObject()->getComponentInChildren<WeaponsManager>(true))
                weapons->initializeWeapon(card->referencePrefab);
    }
    if (GameObject* panel = selectWeaponPanel.get()) panel->setActive(false);
    SettingsManager::pauseInput = false;
    UtilityFun::allCanvasInteractable();
}

// Call once per frame, since each call stores the held state for the next comparison. Held during
// frames 10 to 12, the button reports true at 10 only. A tap that starts and ends before the poll
// of frame 20 is never seen as held, but the watcher's downFrame of 20 matches and reports it.
bool SelectWeaponUI::showPanelButtonDown() {
    const auto* button = dynamic_cast<const HeldButton*>(showPanelButton.get());
    const bool held = button && button->held();
    const bool wentDown = held && !_showPanelButtonWasHeld;
    _showPanelButtonWasHeld = held;
    // The unchecked cast holds because onEnable stores nothing but a PressWatcher in this handle.
    const auto* watcher = static_cast<const PressWatcher*>(_pressWatcher.get());
    const bool tapped = watcher && watcher->hasDown && watcher->downFrame == Time::current().frameCount();
    return wentDown || tapped;
}

void SelectWeaponUI::onFrame() {
    if (showPanelButtonDown()) showPanel();
    if (ui::Text* text = selectedWeaponText.get())
        text->gameObject()->setActive(static_cast<bool>(_selectedCard));
    // Once the player is known, only the reopen button is updated, following isDead. If the handle
    // comes back null, the search below resumes.
    if (Character* player = _player.get()) {
        if (Component* button = showPanelButton.get()) button->gameObject()->setActive(player->isDead);
        return;
    }
    _player = findLocalPlayer();
    // Confirm can be pressed only when the search has found a player, so a gun is not confirmed
    // with nobody to receive it.
    if (GameObject* confirmObject = confirmButton.get())
        if (auto* button = confirmObject->getComponent<ui::Button>())
            button->interactable(static_cast<bool>(_player));
}

}  // namespace zt
