/*
 * Locks the menu at creation and unlocks it when the launcher calls gameConnected, which also
 * settles the nickname. The name then goes through the launcher, which stores it and calls
 * nicknameChanged to put it on the label. Play is passed on to the launcher too, so this class
 * holds no connection state.
 */
#include "network/lobby/MainMenuManager.h"

#include <cstring>

#include "match/UtilityFun.h"
#include "network/lobby/ZintarLauncher.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Prefs.h"
#include "platform/core/Random.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"

namespace zt {

void MainMenuManager::onCreate() {
    // Set first thing, as the launcher reaches the menu only through this handle and skips the
    // call while it is empty.
    instance = this;
    mainMenuCanvas = gameObject()->getComponent<ui::CanvasGroup>();
    if (ui::CanvasGroup* group = mainMenuCanvas.get()) group->interactable(false);
}

void MainMenuManager::gameConnected() {
    if (ui::CanvasGroup* group = mainMenuCanvas.get()) group->interactable(true);
    loadNickname();
}

std::string MainMenuManager::generateNickname() {
    const int alphabetSize = static_cast<int>(std::strlen(nicknameAlphabet));
    std::string nickname;
    for (int i = 0; i < generatedNicknameLength; ++i)
        nickname += nicknameAlphabet[Random::global().range(0, alphabetSize)];
    return nickname;
}

void MainMenuManager::loadNickname() {
    Prefs& prefs = Prefs::global();
    const char* key = ZintarLauncher::nicknameKey;
    std::string nickname;
    // A stored entry that is not text (a damaged or hand-edited store) reads back as either default.
    const bool storedText = prefs.hasKey(key) && prefs.getString(key, "a") == prefs.getString(key, "b");
    if (storedText) {
        nickname = prefs.getString(key);
        if (ui::Text* text = nicknameText.get()) {
            text->text(nickname);
            // The label's own reading of the text is what goes on to the launcher, so the name
            // used is the name shown.
            nickname = text->text();
        }
    } else {
        if (prefs.hasKey(key))
            log::warn("menu: the stored \"{}\" is not text; a new nickname replaces it", key);
        nickname = generateNickname();
        // Stored here as well as by the launcher, so the new name is kept even when there is no
        // launcher.
        prefs.setString(key, nickname);
    }
    if (ZintarLauncher* launcher = ZintarLauncher::instance.get())
        launcher->setNickname(nickname);
    else
        nicknameChanged(nickname);
}

void MainMenuManager::nicknameChanged(const std::string& nickname) {
    if (ui::Text* text = nicknameText.get()) text->text(nickname);
}

void MainMenuManager::changeNicknameClick(bool b) {
    GameObject* screen = changeNicknameCanvas.get();
    if (!screen) return;
    // The screen is switched on or off first, and only then is input given to it alone or back to
    // all canvases.
    screen->setActive(b);
    if (b)
        UtilityFun::onlyCanvasInteractable(screen);
    else
        UtilityFun::allCanvasInteractable();
}

void MainMenuManager::playClicked() {
    if (ZintarLauncher* launcher = ZintarLauncher::instance.get()) launcher->joinRoom();
}

void MainMenuManager::quitGame() {
    if (Engine::exists()) Engine::current().quit();
}

}  // namespace zt
