// The match screen on phone-sized landscape screens and a desktop window, headless: every touch control
// sits on the screen, big enough for a thumb, where a thumb reaches, and clear of the HUD (health,
// clock, scores, kill lines, minimap, ammunition) and of each other. In the lobby the nickname row has
// a dark card of its own, and a long nickname shrinks to stay clear of the change button.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/GameEngine.h"
#include "app/GameScenes.h"
#include "match/OnlineDeathmatchManager.h"
#include "network/lobby/ZintarLauncher.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "player/FixedButton.h"
#include "player/MobileInputSwitch.h"
#include "player/PlayerManager.h"
#include "support/LogCapture.h"
#include "support/ScreenBox.h"
#include "ui/SelectWeaponUI.h"

namespace zt {
namespace {

using test::Box;

/// The active object with this name (under `under`, when given).
GameObject* active(const std::string& name, const std::string& under = {}) {
    GameObject* found = nullptr;
    GameObject* parent = under.empty() ? nullptr : World::findObject(under);
    World::current().forEachActiveObject([&](GameObject& o) {
        if (o.name() == name && (!parent || o.isChildOf(parent))) found = &o;
        return found == nullptr;
    });
    return found;
}

Box boxOf(const std::string& name, const std::string& under = {}) {
    GameObject* o = active(name, under);
    EXPECT_NE(o, nullptr) << name;
    return test::screenBox(o, name);
}

struct ScreenSize {
    int width, height;
    float pixelsPerPoint = 1;  ///< 3: a phone's page of 844x390 CSS pixels
};
void PrintTo(const ScreenSize& s, std::ostream* out) {
    *out << s.width << "x" << s.height << " at " << s.pixelsPerPoint;
}

class TouchLayoutTest : public ::testing::TestWithParam<ScreenSize> {
  protected:
    TouchLayoutTest() : engine({.headless = true, .seed = 5, .memoryPrefs = true}) {
        Screen::size(GetParam().width, GetParam().height);
        Screen::pixelsPerPoint(GetParam().pixelsPerPoint);
        app::addGameServices(engine, nullptr, true);
        options = app::GameSceneOptions::standard();
        options.visuals = false;
        app::registerGameScenes(engine.world(), options);
        app::ensureGlobals(options);
    }
    ~TouchLayoutTest() override {
        Screen::size(1280, 720);
        Screen::pixelsPerPoint(1);
        Input::resetDevice();
    }

    app::GameSceneOptions options;

    test::LogCapture quiet;
    Engine engine;
};

TEST_P(TouchLayoutTest, ControlsAreOnScreenReachableAndClearOfTheHud) {
    const glm::vec2 screen(static_cast<float>(GetParam().width), static_cast<float>(GetParam().height));
    engine.world().loadSceneNow(1);
    for (int i = 0; i < 120 && !World::findObjectOfType<PlayerManager>(); ++i)
        engine.step();
    ASSERT_NE(World::findObjectOfType<PlayerManager>(), nullptr);
    ASSERT_NE(World::findObjectOfType<SelectWeaponUI>(), nullptr);
    World::findObjectOfType<SelectWeaponUI>()->confirm();
    engine.run(3);

    // One unit of the reference layout, in pixels, for the kill lines' height.
    const float unit = World::findObject("Touch Controls")->getComponent<ui::Canvas>()->scaleFactor();
    Box killLines = boxOf("Info Table");
    killLines.min.y = killLines.max.y - 6 * 58 * unit;  // six lines at once: a kill every half second
    // The corner map: the radar, and the overhead camera's viewport that takes the same square in the
    // settings' map mode.
    const Box radar = boxOf("Radar", "Radar Canvas");
    Box minimap{"Minimap"};
    if (GameObject* o = World::findObject("Minimap Camera"))
        if (const Camera* c = o->getComponent<Camera>()) {
            const glm::vec4 r = c->pixelRect();
            minimap = {"Minimap", {r.x, r.y}, {r.x + r.z, r.y + r.w}};
        }
    ASSERT_GT(minimap.max.x, minimap.min.x) << "the minimap has a viewport";
    EXPECT_NEAR(radar.min.x, minimap.min.x, 1.0f);
    EXPECT_NEAR(radar.min.y, minimap.min.y, 1.0f);
    EXPECT_NEAR(radar.max.x, minimap.max.x, 1.0f);
    EXPECT_NEAR(radar.max.y, minimap.max.y, 1.0f);
    const std::vector<Box> hud = {boxOf("Health", "HUD"),
                                  boxOf("Timer"),
                                  boxOf("Target"),
                                  boxOf("Score 0"),
                                  boxOf("Score 1"),
                                  boxOf("Score Bar Back 0"),
                                  boxOf("Score Bar Back 1"),
                                  killLines,
                                  minimap,
                                  radar,
                                  boxOf("Ammo", "WeaponUI"),
                                  boxOf("Settings Button"),
                                  boxOf("Scores Button")};
    const std::vector<Box> rightThumb = {boxOf("Fire"), boxOf("Aim"), boxOf("Jump"), boxOf("Reload"),
                                         boxOf("Switch")};
    const Box stickArea = boxOf("Stick Area");

    for (const Box& b : rightThumb) {
        SCOPED_TRACE(b.name);
        EXPECT_GE(b.min.x, 0.0f);
        EXPECT_GE(b.min.y, 0.0f);
        EXPECT_LE(b.max.x, screen.x);
        EXPECT_LE(b.max.y, screen.y);
        // About 8 mm or more on a phone whose screen is 7 cm tall.
        EXPECT_GE(std::min(b.max.x - b.min.x, b.max.y - b.min.y), 0.12f * screen.y);
        // Within the right thumb's reach: the right third of the screen, the lower two thirds.
        EXPECT_GE(b.min.x, screen.x * 0.6f);
        EXPECT_LE(b.max.y, screen.y * 0.67f);
        for (const Box& h : hud)
            EXPECT_FALSE(b.overlaps(h)) << "covers " << h.name;
        for (const Box& other : rightThumb)
            if (&other != &b) {
                EXPECT_FALSE(b.overlaps(other)) << "covers " << other.name;
            }
    }
    // The stick's area: the lower left, under the minimap and the buttons, at least a third of the
    // screen's height for the thumb to land in.
    EXPECT_NEAR(stickArea.min.x, 0.0f, 0.5f);
    EXPECT_NEAR(stickArea.min.y, 0.0f, 0.5f);
    EXPECT_LE(stickArea.max.x, screen.x * 0.5f);
    EXPECT_GE(stickArea.max.y, screen.y * 0.33f);
    for (const Box& h : hud)
        if (h.name != "Ammo") {
            EXPECT_FALSE(stickArea.overlaps(h)) << "the stick's area covers " << h.name;
        }
}

// A player holding the scoreboard open (Tab here, a thumb on the Scores button on a phone), typically
// while waiting to respawn, still sees and reaches the right thumb's buttons: a finger on SWITCH changes
// the gun with the board open. The board stays clear of the respawn countdown and the kill lines, and
// both teams' columns and rows fit on it.
TEST_P(TouchLayoutTest, AHeldScoreboardLeavesTheThumbButtonsInSightAndReach) {
    const Box screen{"screen", {0, 0}, {GetParam().width, GetParam().height}};
    engine.world().loadSceneNow(1);
    for (int i = 0; i < 120 && !World::findObjectOfType<PlayerManager>(); ++i)
        engine.step();
    ASSERT_NE(World::findObjectOfType<SelectWeaponUI>(), nullptr);
    World::findObjectOfType<SelectWeaponUI>()->confirm();
    engine.run(3);
    auto* input = engine.subsystem<InputSystem>();
    ASSERT_NE(input, nullptr);
    SDL_Event tab{};
    tab.type = SDL_KEYDOWN;
    tab.key.keysym.scancode = SDL_SCANCODE_TAB;
    input->inject(tab);
    engine.run(2);

    const Box board = boxOf("Scoreboard");
    EXPECT_TRUE(board.inside(screen));
    for (const char* name : {"Fire", "Aim", "Jump", "Reload", "Switch", "Info Table", "Timer", "Target"})
        EXPECT_FALSE(board.overlaps(boxOf(name))) << "the scoreboard covers " << name;
    auto* match = World::findObjectOfType<OnlineDeathmatchManager>();
    ASSERT_NE(match, nullptr);
    EXPECT_FALSE(board.overlaps(test::screenBox(match->respawnText->gameObject()->parent(), "Respawn")));
    for (const Handle<GameObject>& column : match->playerStats) {
        ASSERT_TRUE(column);
        const Box box = test::screenBox(column.get(), column->name());
        EXPECT_TRUE(box.inside(board)) << column->name();
        EXPECT_GE(column->childCount(), 1u);
        for (std::size_t i = 0; i < column->childCount(); ++i)
            EXPECT_TRUE(test::screenBox(column->child(i), "row").inside(box))
                << column->name() << " row " << i;
    }

    // A thumb on SWITCH while the board is held, once the scene's fade-in has cleared.
    for (int i = 0; i < 300 && active("Cover", "Scene Change"); ++i)
        engine.step();
    auto* hub = World::findObjectOfType<MobileInputSwitch>();
    ASSERT_NE(hub, nullptr);
    const Box button = boxOf("Switch");
    input->injectTouches(
        {Touch{7, (button.min + button.max) / 2.0f, glm::vec2(0), TouchPhase::began, false}});
    engine.step();
    ASSERT_TRUE(hub->changeWeaponButton);
    EXPECT_TRUE(hub->changeWeaponButton->pressed()) << "the scoreboard takes the thumb meant for SWITCH";
    EXPECT_TRUE(active("Scoreboard")) << "still held";

    // Dead, waiting to respawn, with the board held: the countdown and the way to another gun stay in
    // sight, clear of the board, of each other and of the buttons at the top left.
    PlayerManager* player = World::findObjectOfType<PlayerManager>();
    ASSERT_NE(player, nullptr);
    player->getDamage(10000, nullptr);
    engine.run(3);
    ASSERT_TRUE(player->isDead);
    const Box change = boxOf("Change Weapon Button");
    const Box countdown = test::screenBox(match->respawnText->gameObject()->parent(), "Respawn");
    EXPECT_TRUE(change.inside(screen));
    for (const Box& other : {boxOf("Scoreboard"), countdown, boxOf("Scores Button"), boxOf("Settings Button"),
                             boxOf("Info Table")})
        EXPECT_FALSE(change.overlaps(other)) << "Change weapon covers " << other.name;
}

TEST_P(TouchLayoutTest, TheLobbyNicknameReadsOnItsOwnCard) {
    const Box screen{"screen", {0, 0}, {GetParam().width, GetParam().height}};
    engine.world().loadSceneNow(0);
    for (int i = 0; i < 120 && !World::findObject("Nickname Card"); ++i)
        engine.step();
    engine.run(3);

    const Box card = boxOf("Nickname Card", "Main Menu");
    EXPECT_TRUE(card.inside(screen));
    const Box change = boxOf("Change", "Main Menu");
    for (const Box& b : {boxOf("Nickname Label", "Main Menu"), boxOf("Nickname", "Main Menu"), change})
        EXPECT_TRUE(b.inside(card)) << b.name << " on the card";
    for (const Box& b :
         {boxOf("Title", "Main Menu"), boxOf("Subtitle", "Main Menu"), boxOf("Play", "Main Menu")})
        EXPECT_FALSE(card.overlaps(b)) << "the card covers " << b.name;
    // Dark and nearly opaque: light text on it reads whatever the backdrop shows through.
    const ui::Color shade = active("Nickname Card", "Main Menu")->getComponent<ui::Image>()->color();
    EXPECT_GE(shade.a, 0.6f);
    EXPECT_LE(std::max({shade.r, shade.g, shade.b}), 0.1f);
    // The generated name, and the longest and widest one the change screen takes, end before the change
    // button; the long one is drawn smaller, but not unreadably so.
    auto* name = active("Nickname", "Main Menu")->getComponent<ui::Text>();
    ASSERT_EQ(name->text().size(), 7u);
    ASSERT_NE(ZintarLauncher::instance.get(), nullptr);
    for (const std::string& nickname : {name->text(), std::string(24, 'W'), std::string("Zo\u00eb \u2605")}) {
        SCOPED_TRACE(nickname);
        ZintarLauncher::instance->setNickname(nickname);
        engine.run(2);
        ASSERT_EQ(name->text(), nickname);
        const Box nameBox = boxOf("Nickname", "Main Menu");
        const float pixelsPerUnit = (nameBox.max.x - nameBox.min.x) / name->rectTransform()->rect().width;
        EXPECT_LT(nameBox.min.x + name->preferredWidth() * pixelsPerUnit, change.min.x);
        EXPECT_GE(name->fontSize(), nickname.size() > 10 ? 30.0f : 62.0f);
    }
}

// A phone's page and a desktop's window show what their player can use: on a touch device no Quit (a
// phone's app is left the way every app is) and the thumbs' controls, not the keyboard's.
TEST_P(TouchLayoutTest, TheLobbyShowsWhatFitsTheDevice) {
    for (const Input::Device device : {Input::Device::desktop, Input::Device::touch}) {
        const bool touch = device == Input::Device::touch;
        SCOPED_TRACE(touch ? "touch" : "desktop");
        Input::pretendDevice(device);
        engine.world().loadSceneNow(0);
        engine.run(3);
        EXPECT_EQ(active("Quit", "Main Menu") != nullptr, !touch);
        GameObject* hint = active("Text", "Controls Hint");
        ASSERT_NE(hint, nullptr);
        const std::string text = hint->getComponent<ui::Text>()->text();
        EXPECT_EQ(text.find("WASD") != std::string::npos, !touch) << text;
        EXPECT_EQ(text.find("thumb") != std::string::npos, touch) << text;
        const Box screen{"screen", {-0.5f, -0.5f}, {GetParam().width + 0.5f, GetParam().height + 0.5f}};
        EXPECT_TRUE(boxOf("Controls Hint").inside(screen));
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, TouchLayoutTest,
                         ::testing::Values(ScreenSize{2340, 1080}, ScreenSize{1560, 720},
                                           ScreenSize{1280, 720}, ScreenSize{2400, 1080},
                                           ScreenSize{2532, 1170, 3}),
                         [](const ::testing::TestParamInfo<ScreenSize>& size) {
                             return std::to_string(size.param.width) + "x" +
                                    std::to_string(size.param.height);
                         });

}  // namespace
}  // namespace zt
