#include "app/Walkthrough.h"

#include <SDL.h>

#include <cmath>

#include "match/MatchMaster.h"
#include "match/OnlineDeathmatchManager.h"
#include "match/PlayerStat.h"
#include "network/lobby/MainMenuManager.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/InputSystem.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "player/MobileInputSwitch.h"
#include "player/PlayerAutopilot.h"
#include "player/PlayerManager.h"
#include "settings/DebugScript.h"
#include "settings/SettingsManager.h"
#include "ui/SelectWeaponUI.h"
#include "ui/TabButton.h"
#include "ui/WeaponCardUI.h"
#include "weapons/Weapon.h"
#include "weapons/WeaponsManager.h"

namespace zt::app {

namespace {

constexpr SDL_FingerID kFinger = 61;

void finger(Uint32 type, glm::vec2 p) {
    InputSystem* input = InputSystem::current();
    if (!input) return;
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = kFinger;
    e.tfinger.x = p.x / static_cast<float>(Screen::width());
    e.tfinger.y = 1.0f - p.y / static_cast<float>(Screen::height());
    input->inject(e);
}

int activeScene() {
    return World::current().activeScene().buildIndex();
}

PlayerManager* localPlayer() {
    return World::findObjectOfType<PlayerManager>();
}

/// The first active object with this name under `root` (or anywhere), depth first.
GameObject* findUnder(GameObject* root, const std::string& name) {
    GameObject* found = nullptr;
    World::current().forEachActiveObject([&](GameObject& o) {
        if (o.name() == name && (!root || o.isChildOf(root) || &o == root)) found = &o;
        return found == nullptr;
    });
    return found;
}

std::string text(GameObject* element) {
    if (!element) return {};
    auto* t = element->getComponentInChildren<ui::Text>();
    return t ? t->text() : std::string();
}

}  // namespace

glm::vec2 Walkthrough::screenCentre(GameObject* element) {
    auto* rect = element ? element->getComponent<ui::RectTransform>() : nullptr;
    if (!rect) return glm::vec2(-1);
    glm::vec3 c[4];
    rect->worldCorners(c);
    return (glm::vec2(c[0]) + glm::vec2(c[2])) * 0.5f;
}

bool Walkthrough::fail(const std::string& what) {
    _error = what;
    log::error("walkthrough: {}", what);
    return false;
}

bool Walkthrough::waitFor(const std::function<bool()>& done, double seconds, const std::string& what) {
    const double end = _engine.time().time() + seconds;
    while (!done()) {
        if (_engine.time().time() > end || _engine.quitRequested())
            return fail("timed out waiting for " + what);
        _engine.step();
    }
    return true;
}

void Walkthrough::settle(double seconds) {
    _engine.runFor(seconds);
}

bool Walkthrough::tap(GameObject* element, const std::string& what) {
    if (!element) return fail("no " + what + " to tap");
    const glm::vec2 p = screenCentre(element);
    finger(SDL_FINGERDOWN, p);
    _engine.step();
    finger(SDL_FINGERUP, p);
    _engine.step();
    return true;
}

void Walkthrough::moment(const std::string& name) {
    _report.moments.push_back(name);
    log::info("walkthrough: {}", name);
    if (onMoment) onMoment(name);
}

bool Walkthrough::releaseControls() {
    // The autopilot lifts its fingers as it goes (the stick, the look drag, fire); the frames after
    // that let the stick spring back and the shooting stop.
    settle(0.2);
    // A handle: the player may still die and be removed while we wait.
    const Handle<PlayerManager> player(localPlayer());
    if (!player) return true;
    // The aim button is a toggle: lifting a finger leaves the view zoomed, so a player taps it once more.
    // It is refused during a reload or a weapon change, which end by themselves.
    if (player->isAiming()) {
        if (!waitFor([&] { return !player || (!player->isReloading && !player->isChangingWeapon); }, 5,
                     "the reload before leaving the zoom"))
            return false;
        MobileInputSwitch* hub = MobileInputSwitch::instance();
        if (player && player->isAiming()) {
            log::info("walkthrough: the aim button leaves the zoom");
            if (!hub || !tap(hub->aimButton ? hub->aimButton->gameObject() : nullptr, "aim button"))
                return false;
            if (!waitFor([&] { return !player || !player->isAiming(); }, 0.5,
                         "the aim button to leave the zoom"))
                return false;
        }
    }
    // The cameras zoom back over half a second.
    const auto zoomedOut = [&] {
        if (!player) return true;
        for (std::size_t i = 0; i < player->cameras.size() && i < player->camerasStartingFov.size(); ++i)
            if (Camera* c = player->cameras[i].get();
                c && std::abs(c->fieldOfView() - player->camerasStartingFov[i]) > 0.01f)
                return false;
        return true;
    };
    return waitFor(zoomedOut, 2, "the view to zoom out");
}

bool Walkthrough::aimAndChangeWeapon() {
    MobileInputSwitch* hub = MobileInputSwitch::instance();
    if (!hub || !hub->aimButton || !hub->changeWeaponButton) return fail("no aim or switch button");
    // The bots fight on: a try the player does not live through is made again after the respawn.
    bool aimed = false;
    for (int attempt = 0; attempt < 4 && !aimed; ++attempt) {
        if (!waitFor([] { return localPlayer() && !localPlayer()->isDead; }, 8, "the player alive to aim"))
            return false;
        const Handle<PlayerManager> player(localPlayer());
        if (!waitFor([&] { return !player || (!player->isReloading && !player->isChangingWeapon); }, 5,
                     "the reload before aiming"))
            return false;
        if (!tap(hub->aimButton->gameObject(), "aim button")) return false;
        settle(0.8);  // the zoom and the aim pose
        if (!player || player->isDead || !player->isAiming()) continue;
        moment("aim");
        aimed = true;
        if (!releaseControls()) return false;
    }
    if (!aimed) return fail("the player never lived long enough to aim");
    // The weapon change's wait ring (one gun: the change takes its second and keeps it).
    if (!waitFor([] { return localPlayer() && !localPlayer()->isDead; }, 8, "the player alive to switch"))
        return false;
    if (!tap(hub->changeWeaponButton->gameObject(), "switch button")) return false;
    settle(0.4);
    moment("weapon-change");
    return waitFor([] { return !localPlayer() || !localPlayer()->isChangingWeapon; }, 5, "the weapon change");
}

bool Walkthrough::run() {
    // 1. The lobby as a new player sees it: the menu unlocked, the status line settled, the banner up.
    const auto menuReady = [] {
        MainMenuManager* menu = MainMenuManager::instance.get();
        return activeScene() == 0 && menu && menu->mainMenuCanvas && menu->mainMenuCanvas->interactable();
    };
    if (!waitFor(menuReady, 10, "the lobby menu to unlock")) return false;
    settle(1.0);  // the overlay opens and the banner loads
    if (DebugScript* debug = DebugScript::instance.get(); debug && debug->statusText)
        _report.lobbyStatus = debug->statusText->text();
    if (MainMenuManager* menu = MainMenuManager::instance.get(); menu && menu->nicknameText)
        _report.nickname = menu->nicknameText->text();
    moment("lobby");

    // 2. Play: an offline room, the overlay closes, the map loads, the selection panel opens.
    if (!tap(World::findObject("Play"), "play button")) return false;
    if (!waitFor([] { return activeScene() == 1 || activeScene() == 2; }, 10, "a map scene")) return false;
    _report.map = activeScene();
    if (!waitFor([] { return localPlayer() != nullptr && World::findObjectOfType<SelectWeaponUI>(); }, 10,
                 "the local player and the selection panel"))
        return false;
    settle(1.0);
    moment("weapon-selection");

    // 3. A tab, a card, confirm.
    SelectWeaponUI* select = World::findObjectOfType<SelectWeaponUI>();
    std::vector<TabButton*> tabs = World::findObjectsOfType<TabButton>();
    if (tab > 0 && tab < static_cast<int>(tabs.size())) {
        if (!tap(tabs[static_cast<std::size_t>(tab)]->gameObject(), "tab")) return false;
        settle(0.1);  // the page that just opened is laid out in the next frame
    }
    std::vector<WeaponCardUI*> shown;
    for (const auto& c : select->weaponCards())
        if (c && c->gameObject()->activeInHierarchy()) shown.push_back(c.get());
    if (shown.empty()) return fail("no weapon card on the chosen tab");
    WeaponCardUI* chosen = shown[std::min<std::size_t>(static_cast<std::size_t>(card), shown.size() - 1)];
    if (!tap(chosen->gameObject(), "weapon card")) return false;
    if (!chosen->selected()) return fail("the tapped card is not selected");
    _report.chosenWeapon = chosen->weaponName ? chosen->weaponName->text() : "";
    settle(0.3);
    moment("card-selected");
    if (!tap(select->confirmButton.get(), "confirm button")) return false;
    if (!waitFor([&] { return !select->selectWeaponPanel->activeSelf() && !SettingsManager::pauseInput; }, 2,
                 "the panel to close"))
        return false;
    if (PlayerManager* player = localPlayer();
        player && player->weaponsManager && player->weaponsManager->currentWeapon)
        _report.playerGun = player->weaponsManager->currentWeapon->weaponName;

    // 4. The fight, driven through the touch controls.
    GameObject* pilot = GameObject::create("Autopilot");
    pilot->addComponent<PlayerAutopilot>();
    if (onFight) onFight(true);
    settle(fightSeconds * 0.6);
    moment("fight");
    settle(fightSeconds * 0.4);
    if (onFight) onFight(false);
    if (auto* match = World::findObjectOfType<OnlineDeathmatchManager>())
        _report.fighters = static_cast<int>(match->allCharacters.size());
    GameObject::destroy(pilot);
    if (!releaseControls()) return false;
    if (!aimAndChangeWeapon()) return false;

    // 5. The settings panel and the corner map's modes, then back.
    if (!tap(World::findObject("Settings Button"), "settings button")) return false;
    settle(0.3);
    if (!SettingsManager::pauseInput) return fail("the settings panel did not pause input");
    moment("settings");
    // The corner map's next mode, the radar with north up, seen for a moment; then back to the turning
    // radar (a tap through the overhead map).
    const SettingsManager::MinimapMode mapMode = SettingsManager::minimapMode;
    if (!tap(World::findObject("Corner map"), "corner map button")) return false;
    if (!tap(World::findObject("Resume"), "resume button")) return false;
    if (SettingsManager::pauseInput) return fail("closing the settings panel did not resume input");
    settle(1.0);
    moment("radar-north-up");
    if (!tap(World::findObject("Settings Button"), "settings button")) return false;
    settle(0.3);
    for (int i = 0; i < 2 && SettingsManager::minimapMode != mapMode; ++i)
        if (!tap(World::findObject("Corner map"), "corner map button")) return false;
    if (SettingsManager::minimapMode != mapMode) return fail("the corner map did not come round again");
    if (!tap(World::findObject("Resume"), "resume button")) return false;

    // 6. The end of the match: the clock is cut short.
    auto* match = World::findObjectOfType<OnlineDeathmatchManager>();
    if (!match) return fail("no match component");
    match->timer = std::min(match->timer, 1.0);
    if (!waitFor([&] { return match->isMatchEnded; }, 5, "the end of the match")) return false;
    settle(1.5);
    const std::vector<int32_t> score = match->knownScore();
    if (score.size() >= 2) {
        _report.scoreBlue = score[0];
        _report.scoreRed = score[1];
    }
    _report.winnerText = text(match->teamWonMessage.get());
    if (PlayerManager* player = localPlayer(); player && match->matchStats)
        if (PlayerStat* row = match->matchStats->findPlayerStat(player)) {
            _report.playerKills = row->kills();
            _report.playerDeaths = row->deaths();
        }
    moment("match-end");

    // 7. Back to the lobby; the return interstitial, and its close control.
    if (!tap(match->lobbyButton.get(), "lobby button")) return false;
    if (!waitFor(menuReady, 10, "the lobby again")) return false;
    settle(0.8);
    _report.interstitialShown = World::findObject("Ad Interstitial") != nullptr;
    moment("lobby-return");
    if (_report.interstitialShown) {
        if (!tap(findUnder(World::findObject("Ad Interstitial"), "Close"), "interstitial close control"))
            return false;
        settle(0.8);
        if (World::findObject("Ad Interstitial")) return fail("the interstitial did not close");
        moment("lobby-again");
    }
    return true;
}

}  // namespace zt::app
