// The whole game headless on the engine loop with a fixed step and a seeded random source, through the
// real scenes and by taps on the real controls: lobby, play (offline), a gun from the selection panel,
// a fight driven through the touch controls, the end of the match, the lobby again. Also leaving from
// the settings panel, and a start on a map.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include <nlohmann/json.hpp>

#include "ads/AdsManager.h"
#include "app/GameEngine.h"
#include "app/GameScenes.h"
#include "app/Walkthrough.h"
#include "match/MatchStats.h"
#include "match/OnlineDeathmatchManager.h"
#include "match/PlayerStat.h"
#include "match/VariousPrefabs.h"
#include "network/lobby/MainMenuManager.h"
#include "network/lobby/ZintarLauncher.h"
#include "platform/adservice/BannerView.h"
#include "platform/core/Engine.h"
#include "platform/core/Paths.h"
#include "platform/core/Prefs.h"
#include "platform/core/World.h"
#include "platform/net/NetClient.h"
#include "platform/render/Camera.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"
#include "player/MobileInputSwitch.h"
#include "player/PlayerAutopilot.h"
#include "player/PlayerManager.h"
#include "settings/DebugScript.h"
#include "settings/SettingsInGameUI.h"
#include "settings/SettingsManager.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "ui/SelectWeaponUI.h"
#include "ui/WeaponCardUI.h"
#include "weapons/Weapon.h"
#include "weapons/WeaponsManager.h"
#include "weapons/WeaponsPrefabs.h"

namespace zt {
namespace {

/// A headless game: every service but the window, the game's scenes, the lobby loaded.
class GameFlowTest : public ::testing::Test {
  protected:
    // The services go in before the scenes, and both before any scene is loaded. Loading is left
    // to the tests, so that one of them can store preferences first and have the lobby start from
    // them.
    explicit GameFlowTest(uint64_t seed = 7) : engine({.headless = true, .seed = seed, .memoryPrefs = true}) {
        app::addGameServices(engine, nullptr, true);
        app::GameSceneOptions options = app::GameSceneOptions::standard();
        options.visuals = false;
        app::registerGameScenes(engine.world(), options);
    }
    // Declared before the engine, so it is destroyed after it and is still there while the engine
    // shuts down.
    test::LogCapture logs;
    Engine engine;
};

TEST_F(GameFlowTest, APlayerGoesFromTheLobbyThroughAMatchAndBack) {
    engine.world().loadSceneNow(0);
    app::Walkthrough walk(engine);
    walk.fightSeconds = 20;
    walk.tab = 1;  // sniper rifles
    // Cards count from 0, so tab 1 with card 1 is sniperRifles[1], the second rifle. The expected
    // weapon name below has to change together with these two.
    walk.card = 1;
    // The fight ends with the view zoomed by the aim button; the settings moment shows the player's
    // hands off the controls: no zoom, the stick back in the middle, nothing fired.
    walk.onFight = [](bool fighting) {
        PlayerManager* player = World::findObjectOfType<PlayerManager>();
        // Only a call with fighting false gets past this line, and a player that is already zoomed
        // is left alone.
        if (fighting || !player || player->isAiming()) return;
        player->isAiming(true);
        player->isAimingWithButton = true;
    };
    // Every flag starts at the value that fails its check below, so a settings moment that never
    // comes, or finds no player, cannot pass by default.
    struct Hands {
        bool seen = false, aiming = true, zoomed = true, walking = true, firing = true;
    } hands;
    walk.onMoment = [&](const std::string& name) {
        PlayerManager* player = World::findObjectOfType<PlayerManager>();
        const MobileInputSwitch* hub = MobileInputSwitch::instance();
        if (name != "settings" || !player || !hub) return;
        hands.seen = true;
        hands.aiming = player->isAiming();
        // Cleared first, then set again by the loop if even one camera is away from its starting
        // field of view. The comparison is exact, so a zoom that is still on its way back counts
        // as zoomed.
        hands.zoomed = false;
        for (std::size_t i = 0; i < player->cameras.size(); ++i)
            if (player->cameras[i] && player->cameras[i]->fieldOfView() != player->camerasStartingFov[i])
                hands.zoomed = true;
        hands.walking = hub->leftScreenAxis != glm::vec2(0);
        hands.firing = hub->shotButtonPressed || player->isShooting;
    };
    // run takes the engine through the whole visit and calls the two hooks on the way, so what
    // they recorded is complete only after it returns.
    ASSERT_TRUE(walk.run()) << walk.error();
    EXPECT_TRUE(hands.seen);
    EXPECT_FALSE(hands.aiming);
    EXPECT_FALSE(hands.zoomed);
    EXPECT_FALSE(hands.walking);
    EXPECT_FALSE(hands.firing);
    const app::Walkthrough::Report& r = walk.report();
    // The whole list is compared, so a moment that is missing, repeated or out of order fails.
    EXPECT_EQ(r.moments, (std::vector<std::string>{"lobby", "weapon-selection", "card-selected", "fight",
                                                   "aim", "weapon-change", "settings", "radar-north-up",
                                                   "match-end", "lobby-return", "lobby-again"}));
    EXPECT_EQ(r.lobbyStatus, "Offline mode") << "no server is reachable";
    EXPECT_EQ(r.nickname.size(), 7u);
    EXPECT_TRUE(r.map == 1 || r.map == 2);
    ASSERT_NE(WeaponsPrefabs::instance.get(), nullptr);
    // The expected name is read from the loaded weapons, so renaming the rifle in the catalogue
    // does not break the test.
    EXPECT_EQ(r.chosenWeapon, WeaponsPrefabs::instance->sniperRifles[1].weapon->weaponName);
    EXPECT_EQ(r.playerGun, r.chosenWeapon) << "the confirmed card is the gun in the player's hands";
    EXPECT_EQ(r.fighters, 10) << "the player and nine bots";
    EXPECT_GT(r.scoreBlue + r.scoreRed, 0) << "there was fighting";
    EXPECT_NE(r.winnerText.find(" team won!"), std::string::npos) << r.winnerText;
    EXPECT_TRUE(r.interstitialShown) << "the return to the lobby shows the interstitial";

    // Back in the lobby: the service is still connected (offline), the same nickname, a new banner.
    EXPECT_EQ(World::current().activeScene().buildIndex(), 0);
    EXPECT_EQ(DebugScript::instance->statusText->text(), "Offline mode");
    EXPECT_EQ(MainMenuManager::instance->nicknameText->text(), r.nickname);
    ASSERT_TRUE(AdsManager::instance->bannerView);
    EXPECT_TRUE(AdsManager::instance->bannerView->isShowing());
    EXPECT_EQ(World::findObjectOfType<PlayerManager>(), nullptr) << "the match is gone";
    EXPECT_TRUE(VariousPrefabs::instance->outOfGameCache.empty());
    // Being offline does not mean being out of a room, so this is checked apart from the status
    // text.
    EXPECT_FALSE(engine.subsystem<net::NetClient>()->inRoom());
}

TEST_F(GameFlowTest, LeavingFromTheSettingsPanelReturnsToTheLobbyAndPlayWorksAgain) {
    engine.world().loadSceneNow(0);
    app::Walkthrough walk(engine);
    // The lobby is build index 0 and the maps are 1 and 2, so anything but 0 means a match scene.
    const auto inMap = [] { return World::current().activeScene().buildIndex() != 0; };
    // Waits for the menu to accept input, presses Play, waits for a map and gives it one second to
    // set itself up. Each wait ends after 120 steps at the latest, so a stuck game cannot keep the
    // test running forever. It serves both the first lobby and the one returned to.
    const auto play = [&] {
        for (int i = 0; i < 120 && !(MainMenuManager::instance && MainMenuManager::instance->mainMenuCanvas &&
                                     MainMenuManager::instance->mainMenuCanvas->interactable());
             ++i)
            engine.step();
        MainMenuManager::instance->playClicked();
        for (int i = 0; i < 120 && !inMap(); ++i)
            engine.step();
        engine.runFor(1.0);
    };
    play();
    ASSERT_TRUE(inMap());
    auto* select = World::findObjectOfType<SelectWeaponUI>();
    ASSERT_TRUE(select);
    select->confirm();  // keep the starting guns
    auto* settings = World::findObjectOfType<SettingsInGameUI>();
    ASSERT_TRUE(settings);
    settings->showHideSettings();
    // The open panel pauses the controls. The room is left from this very state, so the pause must
    // not hold up the way back to the lobby.
    EXPECT_TRUE(SettingsManager::pauseInput);
    settings->leaveRoom();
    for (int i = 0; i < 120 && inMap(); ++i)
        engine.step();
    EXPECT_FALSE(inMap()) << "the overlay closed, the room was left, the lobby loaded";
    play();
    EXPECT_TRUE(inMap()) << "a second match starts from the returned lobby";
    EXPECT_NE(World::findObjectOfType<PlayerManager>(), nullptr);
}

TEST_F(GameFlowTest, AStoredNicknameAndSettingsCarryIntoTheMatch) {
    // Stored before the lobby loads, because the menu shows the name soon after its start. The
    // name has five characters but eight bytes in UTF-8, so a step that cuts or re-encodes it by
    // single bytes would show.
    Prefs::global().setString("Nickname", "Zo\u00eb \u2605");
    Prefs::global().setFloat("InputSensitivity", 2.0f);
    engine.world().loadSceneNow(0);
    engine.run(3);
    EXPECT_EQ(MainMenuManager::instance->nicknameText->text(), "Zo\u00eb \u2605");
    EXPECT_FLOAT_EQ(SettingsManager::inputSensitivity, 2.0f);
    MainMenuManager::instance->playClicked();
    for (int i = 0; i < 120 && !World::findObjectOfType<PlayerManager>(); ++i)
        engine.step();
    PlayerManager* player = World::findObjectOfType<PlayerManager>();
    ASSERT_TRUE(player);
    EXPECT_EQ(player->nickname(), "Zo\u00eb \u2605") << "the fighter carries the service nickname";
}

TEST(GameFlowAutopilot, TheAutopilotConfirmsItsGunOnTheSelectionPanelAndFights) {
    // The headless online client's set-up: the game's own scenes, the autopilot added to each map. The
    // panel opens with the match and pauses the controls until a card is confirmed, by taps like a
    // player's; left open, the player would stand where it was born for the whole match.
    test::LogCapture logs;
    Engine engine({.headless = true, .seed = 11, .memoryPrefs = true});
    app::addGameServices(engine, nullptr, true);
    app::GameSceneOptions options = app::GameSceneOptions::standard();
    options.visuals = false;
    options.extraMapContent = [](Scene&, int) {
        GameObject::create("Autopilot")->addComponent<PlayerAutopilot>();
    };
    // The options must be complete by now: the autopilot hook is handed over here with the rest.
    app::registerGameScenes(engine.world(), options);
    engine.world().loadSceneNow(0);
    for (int i = 0; i < 120 && !(MainMenuManager::instance && MainMenuManager::instance->mainMenuCanvas &&
                                 MainMenuManager::instance->mainMenuCanvas->interactable());
         ++i)
        engine.step();
    MainMenuManager::instance->playClicked();
    for (int i = 0; i < 120 && !World::findObjectOfType<PlayerManager>(); ++i)
        engine.step();
    // A handle and not a bare pointer: it is tested again after the forty seconds of fight and
    // shows then whether this player object is still there.
    const Handle<PlayerManager> player(World::findObjectOfType<PlayerManager>());
    ASSERT_TRUE(player);
    // Gun and place are noted before the engine runs on, because the autopilot confirms a card and
    // walks off in the seconds that follow.
    const std::string startingGun = player->weaponsManager->currentWeapon->weaponName;
    const glm::vec3 born = player->gameObject()->position();
    engine.runFor(2.0);
    auto* select = World::findObjectOfType<SelectWeaponUI>();
    ASSERT_TRUE(select && select->selectWeaponPanel);
    EXPECT_FALSE(select->selectWeaponPanel->activeSelf()) << "the panel was confirmed";
    EXPECT_FALSE(SettingsManager::pauseInput);
    ASSERT_TRUE(select->selectedCard());
    EXPECT_EQ(select->selectedCard()->referencePrefab.weapon->weaponName, startingGun)
        << "the card of the gun in hand";
    engine.runFor(40.0);
    ASSERT_TRUE(player);
    // Measured straight from the birthplace to where the player stands now, not along the path
    // walked.
    EXPECT_GT(glm::distance(player->gameObject()->position(), born), 3.0f) << "the player walked";
    auto* match = World::findObjectOfType<OnlineDeathmatchManager>();
    ASSERT_TRUE(match && match->matchStats);
    // The row is looked up by the player's own id, so kills made by bots do not count here.
    const PlayerStat* row = match->matchStats->findPlayerStat(player->id);
    ASSERT_TRUE(row);
    EXPECT_GT(row->kills(), 0) << "the player's shots count";
}

/// A headless game whose lobby arms from `catalogue` (the shipped one when empty), the lobby loaded.
std::unique_ptr<Engine> lobbyArmedFrom(const std::filesystem::path& catalogue) {
    // The caller owns the engine and so decides when this game ends; the last test needs one gone
    // before the next starts.
    auto engine = std::make_unique<Engine>(EngineConfig{.headless = true, .seed = 7, .memoryPrefs = true});
    app::addGameServices(*engine, nullptr, true);
    app::GameSceneOptions options = app::GameSceneOptions::standard();
    options.visuals = false;
    options.weaponCatalogue = catalogue;
    app::registerGameScenes(engine->world(), options);
    engine->world().loadSceneNow(0);
    return engine;
}

/// A copy of the shipped catalogue with a fire rate that is above 0 but 0 as the float a gun keeps.
void writeUnusableCatalogue(const std::filesystem::path& file) {
    nlohmann::json catalogue;
    std::ifstream(paths::content("weapons/weapons.json")) >> catalogue;
    // The smallest float above 0 is about 1.4e-45, so 1e-50 passes a test for above 0 as a double
    // and turns into 0 once stored as a float. One gun is enough: the others stay as shipped, and
    // still no weapons are set up at all.
    catalogue["assaultRifles"][0]["fireRate"] = 1e-50;
    std::ofstream(file) << catalogue.dump();
}

TEST(GameFlowCatalogue, AnUnusableCatalogueIsShownInTheLobbyAndPlayStaysOff) {
    test::LogCapture logs;
    const test::TempDir dir("bad-catalogue");
    writeUnusableCatalogue(dir / "weapons.json");
    const auto engine = lobbyArmedFrom(dir / "weapons.json");
    engine->runFor(2.0);

    EXPECT_FALSE(WeaponsPrefabs::instance);
    GameObject* shown = World::findObject("Catalogue Problem");
    ASSERT_NE(shown, nullptr) << "the lobby does not say why nobody could be armed";
    const std::string text = shown->getComponent<ui::Text>()->text();
    EXPECT_NE(text.find("fireRate"), std::string::npos) << text;
    EXPECT_TRUE(logs.contains("fireRate"));
    MainMenuManager* menu = World::findObjectOfType<MainMenuManager>();
    ASSERT_NE(menu, nullptr);
    ui::Button* play = World::findObject("Play")->getComponent<ui::Button>();
    EXPECT_FALSE(play->interactable());
    // A disabled button is not enough by itself: nothing else may start a match in the three
    // seconds that follow.
    engine->runFor(3.0);
    EXPECT_EQ(engine->world().activeScene().buildIndex(), 0) << "no match without guns";
}

TEST(GameFlowCatalogue, TheNextEngineArmsFromAGoodCatalogueAsIfTheBadOneHadNeverBeen) {
    test::LogCapture logs;
    const test::TempDir dir("bad-catalogue");
    writeUnusableCatalogue(dir / "weapons.json");
    // The returned engine is a temporary, destroyed at the end of this statement, so the two
    // engines never exist together.
    lobbyArmedFrom(dir / "weapons.json")->runFor(0.5);

    const auto engine = lobbyArmedFrom({});
    engine->runFor(0.5);
    // The problem is asked of a free function and not of an engine, so a text left over from the
    // first engine would show here; the good load must end with none.
    EXPECT_TRUE(app::weaponCatalogueProblem().empty()) << app::weaponCatalogueProblem();
    EXPECT_EQ(World::findObject("Catalogue Problem"), nullptr);
    EXPECT_TRUE(World::findObject("Play")->getComponent<ui::Button>()->interactable());
}

}  // namespace
}  // namespace zt
