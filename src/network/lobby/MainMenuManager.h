#pragma once
// The lobby's main menu: locked until the networking service is ready, then it shows the player's
// nickname (the stored one, or a new random one on first run), offers the change-nickname screen, the
// play button and quit.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace zt {

namespace ui {
class CanvasGroup;
class Text;
}  // namespace ui

class MainMenuManager : public Component {
  public:
    /// The 36 characters a generated nickname is drawn from.
    static constexpr const char* nicknameAlphabet = "abcdefghijklmnopqrstuvwxyz0123456789";
    static constexpr int generatedNicknameLength = 7;

    /// The canvas group on the menu's own object; locked until the service is ready.
    Handle<ui::CanvasGroup> mainMenuCanvas;
    /// The change-nickname screen (its own canvas, with its canvas group on this object).
    Handle<GameObject> changeNicknameCanvas;
    /// Shows the current nickname.
    Handle<ui::Text> nicknameText;
    /// The menu of the current lobby scene.
    static inline Handle<MainMenuManager> instance;

    /// Unlocks the menu and loads the nickname.
    void gameConnected();
    /// Shows the stored nickname, or makes and stores a new one, and hands it to the launcher.
    void loadNickname();
    void nicknameChanged(const std::string& nickname);
    /// Shows (true) or hides the change-nickname screen; while it shows only its canvas takes input.
    void changeNicknameClick(bool b);
    void playClicked();
    void quitGame();

    /// Seven characters drawn uniformly and independently from the alphabet.
    static std::string generateNickname();

  protected:
    void onCreate() override;
};

}  // namespace zt
