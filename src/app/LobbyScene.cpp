// The lobby: the globals, the main menu with its change-nickname screen, the launcher, and the backdrop
// with two fighters in front of the camera (a drag across the right half turns the Blue one).
#include "app/LobbyScene.h"

#include <string>

#include "app/FriendsScreen.h"
#include "app/GameScenes.h"
#include "app/ScreenStyle.h"
#include "match/ArenaScene.h"
#include "match/ArenaVisuals.h"
#include "match/GameConstants.h"
#include "network/lobby/BotSkillPicker.h"
#include "network/lobby/FriendsRoom.h"
#include "network/lobby/MainMenuManager.h"
#include "network/lobby/ZintarLauncher.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextFit.h"
#include "settings/DebugScript.h"
#include "ui/ClickAndRotate.h"

namespace zt::app {

namespace {

using ui::TextAnchor;

constexpr int kNicknameLength = 24;
/// Dark enough that, over the left shade, light text reads against any backdrop.
constexpr ui::Color kNicknameCard{0.02f, 0.03f, 0.05f, 0.7f};
constexpr float kNicknameCardPadding = 30;

/// Keeps a one-line text inside the width of its box: a long nickname is drawn smaller (down to a
/// floor) rather than running under the change button. The text is never cut.
class FitTextToWidth : public Component {
  public:
    float fullSize = 0;
    float smallestSize = 0;

  protected:
    void onFrame() override {
        auto* text = getComponent<ui::Text>();
        if (!text || fullSize <= 0) return;
        if (text->text() == _fitted && text->rectTransform()->rect().width == _fittedWidth) return;
        _fitted = text->text();
        _fittedWidth = text->rectTransform()->rect().width;
        text->fontSize(fullSize);
        ui::shrinkToWidth(*text, _fittedWidth, smallestSize);
    }

  private:
    std::string _fitted;
    float _fittedWidth = -1;
};

/// The change-nickname screen: its own canvas, so that while it shows it alone takes touches.
GameObject* buildChangeNicknameScreen(Handle<MainMenuManager> menu, ui::InputField*& fieldOut) {
    GameObject* screen = style::canvas("Change Nickname", 30);
    ui::createPanel(screen, "Backdrop", style::backdrop);
    GameObject* panel = ui::createImage(screen, "Panel", style::panel)->gameObject();
    ui::placeAt(panel, {0.5f, 0.5f}, {0, 40}, {1100, 560});
    style::label(panel, "Title", "Change nickname", 64, TextAnchor::middleCenter, {0, 0.78f}, {1, 0.96f});
    style::label(panel, "Hint", "What the other players see above your fighter", 34, TextAnchor::middleCenter,
                 {0, 0.66f}, {1, 0.78f}, style::dimText);
    ui::InputField* field = ui::createInputField(panel, "Nickname Field", "Your nickname", 52);
    ui::placeAt(field->gameObject(), {0.5f, 0.5f}, {0, 10}, {860, 120});
    field->characterLimit(kNicknameLength);
    Handle<ui::InputField> fieldHandle(field);
    const auto close = [menu] {
        if (MainMenuManager* m = menu.get()) m->changeNicknameClick(false);
    };
    style::button(
        panel, "Save", "Save", {0.5f, 0}, {190, 110}, {340, 120},
        [fieldHandle, close] {
            ZintarLauncher* launcher = ZintarLauncher::instance.get();
            ui::InputField* f = fieldHandle.get();
            if (launcher && f) launcher->setNickname(f->textComponent());
            close();
        },
        style::accent);
    style::button(panel, "Cancel", "Cancel", {0.5f, 0}, {-190, 110}, {340, 120}, close);
    if (auto* save = panel->find("Save/Label")) save->getComponent<ui::Text>()->color(style::accentDark);
    fieldOut = field;
    return screen;
}

/// A shade that darkens the left of the screen and fades out to the right, so the menu's texts read the
/// same over whatever part of the backdrop a wide or narrow screen shows behind them.
const ui::TexturePtr& leftShade() {
    static const ui::TexturePtr shade = [] {
        constexpr int width = 64;
        std::vector<uint8_t> pixels(width * 4, 0);
        for (int x = 0; x < width; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / width;
            const float a = u < 0.6f ? 0.6f : 0.6f * (1.0f - (u - 0.6f) / 0.4f);
            pixels[static_cast<std::size_t>(x * 4 + 3)] = static_cast<uint8_t>(a * 255.0f);
        }
        return ui::Texture::fromRgba(width, 1, std::move(pixels));
    }();
    return shade;
}

/// Beside Play: how hard the bots fight, one button per level; the choice is kept for the next start and
/// a room's master plays it for the whole room.
void buildBotSkillPicker(GameObject* column) {
    GameObject* holder = ui::createElement(column, "Bot Skill");
    ui::placeAt(holder, {0, 0.33f}, {865, 0}, {450, 170});
    style::label(holder, "Label", "Bots", 32, TextAnchor::middleLeft, {0, 0.7f}, {1, 1}, style::dimText);
    auto* picker = holder->addComponent<BotSkillPicker>();
    picker->chosenColour = style::accent;
    picker->chosenTextColour = style::accentDark;
    picker->idleColour = style::buttonColor;
    picker->idleTextColour = style::white;
    Handle<BotSkillPicker> self(picker);
    for (BotSkill skill : bot_skill::all) {
        const auto i = static_cast<std::size_t>(skill);
        ui::Button* b =
            style::button(holder, bot_skill::name(skill), bot_skill::name(skill), {0, 0},
                          {70.0f + 155.0f * static_cast<float>(i), 55}, {145, 110}, [self, skill] {
                              if (BotSkillPicker* p = self.get()) p->choose(skill);
                          });
        picker->backgrounds[i] = b->gameObject()->getComponent<ui::Image>();
        if (auto* text = b->gameObject()->find("Label")) {
            picker->labels[i] = text->getComponent<ui::Text>();
            text->getComponent<ui::Text>()->fontSize(34);
        }
    }
}

/// Under Play, clear of the controls hint along the bottom: a private room for friends, and joining a
/// friend's by its code.
void buildFriendsButtons(GameObject* column) {
    const auto small = [](ui::Button* b) {
        if (auto* text = b->gameObject()->find("Label")) text->getComponent<ui::Text>()->fontSize(40);
    };
    small(style::button(column, "Play With Friends", "Play with friends", {0, 0.155f}, {590, 0}, {440, 100},
                        [] {
                            openFriendsScreen(false);
                            if (FriendsRoom* f = FriendsRoom::instance.get()) f->playWithFriends();
                        }));
    small(style::button(column, "Join By Code", "Join by code", {0, 0.155f}, {1045, 0}, {430, 100},
                        [] { openFriendsScreen(true); }));
}

/// The main menu on the left; the right stays clear for the backdrop's fighters.
MainMenuManager* buildMainMenu() {
    GameObject* root = style::canvas("Main Menu", 10);
    auto* menu = root->addComponent<MainMenuManager>();
    Handle<MainMenuManager> self(menu);

    ui::Image* shade = ui::createImage(root, "Shade", {0.02f, 0.03f, 0.05f, 1}, leftShade());
    shade->rectTransform()->anchors({0, 0}, {0, 1});
    shade->rectTransform()->pivot({0, 0.5f});
    shade->rectTransform()->sizeDelta({1700, 0});
    shade->rectTransform()->anchoredPosition({0, 0});
    shade->raycastTarget(false);

    GameObject* column = ui::createElement(root, "Column");
    ui::placeAt(column, {0, 0.5f}, {120, -40}, {1100, 860}, {0, 0.5f});
    style::label(column, "Title", "ZINTAR", 190, TextAnchor::middleLeft, {0, 0.76f}, {1, 1}, style::accent);
    style::label(column, "Subtitle", "Team deathmatch \u00b7 five a side \u00b7 first to 70 kills", 44,
                 TextAnchor::middleLeft, {0, 0.68f}, {1, 0.77f}, style::dimText);

    // The nickname row sits where the backdrop's crates show through the fading left shade on most
    // screens: a card of its own behind the label, the name and the change button keeps it legible.
    ui::Image* card = ui::createImage(column, "Nickname Card", kNicknameCard);
    card->rectTransform()->anchors({0, 0.465f}, {1, 0.655f});
    card->rectTransform()->offsetMin({-kNicknameCardPadding, 0});
    card->rectTransform()->offsetMax({-kNicknameCardPadding, 0});
    card->raycastTarget(false);
    style::label(column, "Nickname Label", "Nickname", 36, TextAnchor::middleLeft, {0, 0.58f}, {0.6f, 0.64f},
                 style::dimText);
    // The name ends short of the change button, which starts at 0.7 of the column.
    ui::Text* nickname =
        style::label(column, "Nickname", "", 62, TextAnchor::middleLeft, {0, 0.49f}, {0.68f, 0.58f});
    nickname->wrap(false);
    auto* fit = nickname->gameObject()->addComponent<FitTextToWidth>();
    fit->fullSize = 62;
    fit->smallestSize = 30;
    // The longest nickname on a phone: a touch below the usual smallest print, not under the button.
    nickname->smallestPoints(10);
    menu->nicknameText = nickname;

    ui::InputField* field = nullptr;
    GameObject* screen = buildChangeNicknameScreen(self, field);
    menu->changeNicknameCanvas = screen;
    Handle<ui::InputField> fieldHandle(field);
    style::button(column, "Change", "Change", {0, 0.535f}, {900, 0}, {260, 100}, [self, fieldHandle] {
        MainMenuManager* m = self.get();
        if (!m) return;
        // The field starts from the current nickname, so a confirm without typing keeps it.
        if (ui::InputField* f = fieldHandle.get(); f && m->nicknameText) f->text(m->nicknameText->text());
        m->changeNicknameClick(true);
    });

    ui::Button* play = style::button(
        column, "Play", "Play", {0, 0.33f}, {300, 0}, {600, 170},
        [self] {
            if (MainMenuManager* m = self.get()) m->playClicked();
        },
        style::accent);
    if (auto* text = play->gameObject()->find("Label")) {
        text->getComponent<ui::Text>()->fontSize(80);
        text->getComponent<ui::Text>()->color(style::accentDark);
    }
    if (const std::string& problem = weaponCatalogueProblem(); !problem.empty()) {
        play->interactable(false);
        style::label(root, "Catalogue Problem", problem, 34, TextAnchor::middleLeft, {0.05f, 0.1f},
                     {0.95f, 0.2f}, {1.0f, 0.35f, 0.3f, 1.0f})
            ->wrap(true);
    }
    buildBotSkillPicker(column);
    buildFriendsButtons(column);
    // A page in the browser cannot close its tab, and a phone's player leaves the way every app is left.
    if (Input::canQuit() && Input::device() == Input::Device::desktop)
        style::button(column, "Quit", "Quit", {0, 0.1f}, {170, 0}, {340, 110}, [self] {
            if (MainMenuManager* m = self.get()) m->quitGame();
        });

    // How to play, for the device in the player's hands.
    const bool touch = Input::device() == Input::Device::touch;
    ui::Image* hintBack = ui::createImage(root, "Controls Hint", {0, 0, 0, 0.45f});
    hintBack->rectTransform()->anchors({0.4f, 0}, {1, touch ? 0.12f : 0.1f});
    hintBack->rectTransform()->offsetMin({0, 0});
    hintBack->rectTransform()->offsetMax({0, 0});
    hintBack->raycastTarget(false);
    style::label(hintBack->gameObject(), "Text",
                 touch ? "Left thumb walks, right thumb drags to look. Aim at an enemy and FIRE shoots by "
                         "itself."
                       : "WASD walks, the mouse looks (click the view), left button fires, right aims, Space "
                         "jumps, R reloads, Q switches, Tab shows the scores, Esc frees the mouse.",
                 touch ? 34.0f : 28.0f, TextAnchor::middleRight, {0.02f, 0}, {0.98f, 1}, style::dimText)
        ->wrap(true);
    screen->setActive(false);
    return menu;
}

/// The backdrop from content/maps/lobby.json with its camera, and two fighters to look at.
void buildBackdrop(Scene& scene, bool visuals) {
    if (const Result<void> built = buildArenaScene(0, scene); !built) log::error("{}", built.error());
    if (!visuals) return;
    ArenaVisuals::attach(scene);
    ArenaVisuals::applyLook(ArenaVisuals::lookForMap(1));
    GameObject* cameraObject = nullptr;  // the scene is still being built: its objects are not live yet
    for (const auto& root : scene.roots())
        if (root->name() == "BackdropCamera") cameraObject = root.get();
    if (cameraObject) {
        cameraObject->tag = "MainCamera";
        auto* camera = cameraObject->addComponent<Camera>();
        camera->fieldOfView(50);
        camera->farClipPlane(200);
    }
    GameObject* blue = ArenaVisuals::spawnFighter({3.0f, 0, -3.2f}, 200.0f, GameConstants::teamColors[0],
                                                  GunCategory::assaultRifle);
    ArenaVisuals::spawnFighter({5.2f, 0, -1.6f}, 150.0f, GameConstants::teamColors[1],
                               GunCategory::sniperRifle);
    // Dragging across the right half of the screen turns the Blue fighter.
    GameObject* turner = style::canvas("Fighter Preview", 1);
    GameObject* area = ui::createImage(turner, "Drag Area", {0, 0, 0, 0})->gameObject();
    area->getComponent<ui::RectTransform>()->anchors({0.5f, 0.1f}, {1, 0.85f});
    area->getComponent<ui::RectTransform>()->offsetMin({0, 0});
    area->getComponent<ui::RectTransform>()->offsetMax({0, 0});
    auto* rotate = area->addComponent<ClickAndRotate>();
    rotate->objectToRotate = blue;
    rotate->rotateSpeed = 12.0f;
}

}  // namespace

void buildLobby(Scene& scene, const GameSceneOptions& options) {
    ensureGlobals(options);
    buildBackdrop(scene, options.visuals);
    buildMainMenu();  // before the launcher: the launcher unlocks the menu as soon as it is enabled
    auto* launcher = GameObject::create("Launcher")->addComponent<ZintarLauncher>();
    launcher->connectionSettings = options.connection;
    auto* friendsRoom = launcher->gameObject()->addComponent<FriendsRoom>();
    friendsRoom->pageAddress = options.pageAddress;
    // A code from the command line or the page's address is joined once, on the first lobby: after a
    // match the player is back in the lobby by choice.
    static bool codeJoined = false;
    if (!codeJoined) friendsRoom->codeAtStart = options.roomCode;
    codeJoined = true;
    buildFriendsScreen();
    launcher->statusText = [] {
        DebugScript* debug = DebugScript::instance.get();
        return debug ? debug->statusText.get() : nullptr;
    };
}

}  // namespace zt::app
