// The lobby's launcher and main menu on the engine loop: the connection and its fall-back to offline
// mode with the status line, the nickname (generated, stored, changed, damaged in the store), the room
// flow on the master and on a joiner through the in-memory hub, and the events kept for the match.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>

#include "match/GameConstants.h"
#include "match/VariousPrefabs.h"
#include "network/lobby/BotSkillPicker.h"
#include "network/lobby/MainMenuManager.h"
#include "network/lobby/ZintarLauncher.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Prefs.h"
#include "platform/core/World.h"
#include "platform/net/NetClient.h"
#include "platform/tween/TweenSystem.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/UiFactory.h"
#include "server/hub/LocalRoom.h"
#include "server/hub/MemoryHub.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "ui/Tweener.h"

namespace zt {
namespace {

/// A preferences file of its own for each test, removed afterwards.
struct TempPrefs {
    test::TempDir dir;
    explicit TempPrefs(const std::string& name) : dir("launcher-" + name) {}
    // Only the path is built here. A test that writes nothing beforehand starts its lobby without
    // a stored nickname or bot skill, and two lobbies given the same path act as two runs of the
    // game on one machine.
    std::filesystem::path file() const { return dir / "prefs.json"; }
};

/// What a map scene records when it is built: its index and the events the lobby kept for it.
struct MapProbe {
    int loads = 0;
    // -1 stands for no map yet, because 0 is the index of the lobby scene. A test reads it after
    // loads has left 0.
    int lastIndex = -1;
    std::vector<net::NetEvent> cache;
};

/// A lobby as the game builds it, reduced to what the launcher and the menu touch: the global holder
/// with the scene-change overlay, the status line, the menu with its nickname and change-nickname
/// screen, and the launcher. Maps 1 and 2 are empty scenes that record their loads.
class LobbyWorld {
  public:
    // With a hub, the client gets the hub's transport and clock. With none, it gets a null
    // transport and the engine's real time in milliseconds, so a connection attempt has nothing to
    // reach and the lobby ends in offline mode.
    explicit LobbyWorld(const std::filesystem::path& prefsFile, net::MemoryHub* hub = nullptr,
                        uint64_t seed = 3)
        : _hub(hub), engine({.headless = true, .seed = seed, .prefsFile = prefsFile}) {
        installTweens(engine);
        if (hub)
            client =
                &engine.addSubsystem<net::NetClient>(hub->makeTransport(), hub->clock(), net::localRooms());
        else
            client = &engine.addSubsystem<net::NetClient>(
                nullptr, [] { return Time::current().realtimeSinceStartup() * 1000.0; }, net::localRooms());
        // A map load asked for by the client goes to the engine's own world, where the scenes
        // registered below answer it.
        client->sceneLoader([this](int i) { engine.world().loadScene(i); });
        World& world = engine.world();
        // The builder runs on each load of scene 0, so a return to the lobby gets a new menu and a
        // new launcher.
        world.registerScene(0, "lobby", [this](Scene&) { buildLobby(); });
        for (int index : {1, 2})
            world.registerScene(index, "map", [this, index](Scene&) {
                // The index is captured by value, so that each of the two scenes reports its own
                // number after the loop has ended.
                ++probe.loads;
                probe.lastIndex = index;
                if (VariousPrefabs* holder = VariousPrefabs::instance.get()) {
                    // The kept events are copied before the holder's list is emptied. Emptying it
                    // means that a second map load in the same test sees just the events kept
                    // since the first.
                    probe.cache.assign(holder->outOfGameCache.begin(), holder->outOfGameCache.end());
                    holder->outOfGameCache.clear();
                }
            });
    }
    // These instances are static and would outlive the world. The destructor body runs before the
    // engine member is destroyed, and a later world in the same test then starts with none set;
    // otherwise buildLobby() could take an old holder for its own and leave out the status line.
    ~LobbyWorld() {
        VariousPrefabs::instance.reset();
        ZintarLauncher::instance.reset();
        MainMenuManager::instance.reset();
    }

    // The scene is built within this call, not in a later frame, so a test can check the status
    // line right after start() without a step.
    void start() { engine.world().loadSceneNow(0); }
    // One frame: the hub's clock moves on by the frame time (seconds turned into milliseconds),
    // then the engine runs with its client, then the other members are serviced. Those members are
    // no part of the engine, so without the last loop they would not take in what the hub sent
    // them.
    void step() {
        if (_hub) _hub->advance(engine.config().frameTime * 1000.0);
        engine.step();
        for (net::NetClient* peer : peers)
            peer->service();
    }
    void run(int frames) {
        for (int i = 0; i < frames; ++i)
            step();
    }
    // The condition is tested before each step and once more after the last, so one that already
    // holds costs no frame and one met by the final step still counts. The result is false when
    // maxFrames run out, which callers turn into a failed assertion.
    bool runUntil(const std::function<bool()>& done, int maxFrames = 300) {
        for (int i = 0; i < maxFrames && !done(); ++i)
            step();
        return done();
    }

    // Looked up on each call and not kept, since loading a scene replaces these objects.
    MainMenuManager* menu() const { return MainMenuManager::instance.get(); }
    BotSkillPicker* skillPicker() const { return World::findObjectOfType<BotSkillPicker>(); }
    ZintarLauncher* launcher() const { return ZintarLauncher::instance.get(); }
    // Also false while there is no menu or canvas, so it can be polled on any frame, even across a
    // scene change.
    bool menuUnlocked() const {
        return menu() && menu()->mainMenuCanvas && menu()->mainMenuCanvas->interactable();
    }
    // "?" means that there is no text to read. An empty string would not do, because an empty
    // nickname is a valid one and a test stores it.
    std::string shownNickname() const {
        return menu() && menu()->nicknameText ? menu()->nicknameText->text() : "?";
    }

  private:
    net::MemoryHub* _hub = nullptr;

  public:
    Engine engine;
    net::NetClient* client = nullptr;
    MapProbe probe;
    Handle<ui::Text> status;
    // Gets the old text each time the launcher asks for the status line, so the text on show now
    // is not in it; statusNow() reads that one.
    std::vector<std::string> statusHistory;
    // Not owned. A client listed here must live until the last step() of this world.
    std::vector<net::NetClient*> peers;

  private:
    void buildLobby() {
        // The holder and the status line are made when no holder is set. A return to the lobby
        // that still finds the holder skips this block and keeps writing to the same line.
        if (!VariousPrefabs::instance) {
            auto* holder = GameObject::create("Global")->addComponent<VariousPrefabs>();
            GameObject* overlay = ui::createCanvas("Overlay", ui::RenderMode::screenSpaceOverlay, 100);
            GameObject* cover = ui::createPanel(overlay, "Cover", {0, 0, 0, 1});
            auto* tween = cover->addComponent<Tweener>();
            tween->from = glm::vec3(1);
            tween->to = glm::vec3(0);
            tween->duration = 0.3f;
            holder->changeSceneCanvas = overlay;
            GameObject* line = ui::createCanvas("Diagnostics", ui::RenderMode::screenSpaceOverlay, 200);
            // The line has to outlast the lobby scene, as tests read the status after a map has
            // loaded.
            GameObject::dontDestroyOnLoad(line);
            status = ui::createText(line, "Status", "");
        }
        GameObject* menuRoot = ui::createCanvas("Menu");
        auto* menuComponent = menuRoot->addComponent<MainMenuManager>();
        menuComponent->nicknameText = ui::createText(menuRoot, "Nickname", "");
        menuRoot->addComponent<BotSkillPicker>();
        GameObject* screen = ui::createCanvas("Change Nickname", ui::RenderMode::screenSpaceOverlay, 30);
        screen->setActive(false);
        menuComponent->changeNicknameCanvas = screen;
        auto* launcherComponent = GameObject::create("Launcher")->addComponent<ZintarLauncher>();
        // The launcher calls this to get the text it is about to write to, which is why the old
        // text can be recorded here. The lambda holds this world's address, so the world must
        // outlive the launcher's calls.
        launcherComponent->statusText = [this]() -> ui::Text* {
            ui::Text* t = status.get();
            if (t) statusHistory.push_back(t->text());
            return t;
        };
    }
};

std::string statusNow(const LobbyWorld& w) {
    return w.status ? w.status->text() : "?";
}

TEST(LauncherTest, WithNoServerTheStatusEndsAsOfflineModeAndTheMenuUnlocks) {
    test::LogCapture logs;
    TempPrefs prefs("offline");
    LobbyWorld w(prefs.file());
    w.start();
    EXPECT_EQ(statusNow(w), "Connecting to online service...");
    EXPECT_FALSE(w.menuUnlocked()) << "locked until the service is ready";
    w.run(2);
    EXPECT_EQ(statusNow(w), "Offline mode");
    EXPECT_TRUE(w.menuUnlocked());
    EXPECT_TRUE(w.client->offlineMode());
    EXPECT_TRUE(logs.contains("launcher: disconnected")) << "a warning names the cause";
    // The members that the hub tests create by hand are given the same version.
    EXPECT_EQ(w.client->gameVersion(), "1");
    // The fall-back reports the connection at once; neither the log nor the status line calls that a
    // server connection. (statusHistory holds the text each write replaced.)
    for (const std::string& shown : w.statusHistory)
        EXPECT_NE(shown, "Online");
    EXPECT_TRUE(logs.contains("launcher: offline mode is ready"));
    EXPECT_FALSE(logs.contains("connected to the master server"));

    // Play gives a local room with this member as master; the overlay closes, then map 1 or 2 loads.
    w.menu()->playClicked();
    ASSERT_TRUE(w.runUntil([&] { return w.probe.loads == 1; }));
    EXPECT_TRUE(w.client->inRoom());
    EXPECT_TRUE(w.client->isMasterClient());
    // Two things can be absent: the property, then an int32 inside it. Both come back as null
    // pointers, so they are asserted before the value is read.
    const net::Value* index = w.client->roomProperties().find("sceneIndex");
    ASSERT_TRUE(index && index->as<int32_t>());
    EXPECT_EQ(*index->as<int32_t>(), w.probe.lastIndex);
    EXPECT_TRUE(w.probe.lastIndex == 1 || w.probe.lastIndex == 2);
    EXPECT_TRUE(w.client->messageQueueRunning()) << "delivery resumes once the map exists";
}

TEST(LauncherTest, StartedOfflineTheLobbyLogsOfflineModeAsAFallBackDoes) {
    test::LogCapture logs;
    TempPrefs prefs("started-offline");
    LobbyWorld w(prefs.file());
    w.client->offlineMode(true);  // as --offline does, before the lobby exists
    w.start();
    w.run(2);
    EXPECT_EQ(statusNow(w), "Offline mode");
    EXPECT_TRUE(w.menuUnlocked());
    EXPECT_TRUE(logs.contains("launcher: offline mode is ready"));
    EXPECT_FALSE(logs.contains("launcher: disconnected")) << "nothing was tried, nothing failed";
}

TEST(LauncherTest, ReturningToTheLobbyInOfflineModeUnlocksTheMenuAndSaysOfflineMode) {
    test::LogCapture logs;
    TempPrefs prefs("return");
    LobbyWorld w(prefs.file());
    w.start();
    w.run(2);
    // Taken before the match. The second lobby's menu starts with an empty text, so an equal name
    // at the end shows that the new menu was filled in again.
    const std::string nickname = w.shownNickname();
    w.menu()->playClicked();
    ASSERT_TRUE(w.runUntil([&] { return w.probe.loads == 1; }));
    w.client->leaveRoom();
    // The load is only asked for here and happens in a coming frame, hence the two steps before
    // the status is read.
    w.engine.world().loadScene(0);
    w.run(2);
    EXPECT_EQ(statusNow(w), "Offline mode") << "connected, but only to the local service";
    EXPECT_TRUE(w.menuUnlocked());
    EXPECT_EQ(w.shownNickname(), nickname);
}

TEST(LauncherTest, StartingInOfflineModeSaysOfflineMode) {
    test::LogCapture logs;
    TempPrefs prefs("start-offline");
    LobbyWorld w(prefs.file());
    w.client->offlineMode(true);  // as the diagnostics overlay does when set to start offline
    w.start();
    // No step in between: with offline mode already on, the status and the menu are settled while
    // the scene is being built.
    EXPECT_EQ(statusNow(w), "Offline mode");
    EXPECT_TRUE(w.menuUnlocked());
}

TEST(LauncherTest, FirstRunMakesASevenCharacterNicknameThatTheNextRunKeeps) {
    test::LogCapture logs;
    TempPrefs prefs("nickname");
    std::string first;
    {
        LobbyWorld w(prefs.file(), nullptr, 11);
        w.start();
        w.run(2);
        first = w.shownNickname();
        ASSERT_EQ(first.size(), 7u);
        for (char c : first)
            EXPECT_NE(std::string(MainMenuManager::nicknameAlphabet).find(c), std::string::npos) << c;
        EXPECT_EQ(w.client->nickname(), first);
        // Checks the store itself besides the menu and the client, since the next run has just the
        // file to go by.
        EXPECT_EQ(Prefs::global().getString("Nickname"), first);
    }
    LobbyWorld again(prefs.file(), nullptr, 99);  // another seed would draw another name
    again.start();
    again.run(2);
    EXPECT_EQ(again.shownNickname(), first);
    EXPECT_EQ(again.client->nickname(), first);
}

TEST(LauncherTest, GeneratedNicknamesDrawEveryCharacterOfTheAlphabet) {
    // An engine without a lobby is enough to draw names, and memoryPrefs keeps the test off the
    // disk. The fixed seed makes every run draw the same names.
    Engine engine({.headless = true, .seed = 5, .memoryPrefs = true});
    std::set<char> seen;
    for (int i = 0; i < 200; ++i)
        for (char c : MainMenuManager::generateNickname())
            seen.insert(c);
    // 200 names of 7 characters are 1400 draws, about 39 for each of the 36 characters, so one
    // that is missing points to the drawing and not to chance.
    EXPECT_EQ(seen.size(), 36u);
}

TEST(LauncherTest, AChangedNicknameIsStoredShownAndUsedAsItIs) {
    test::LogCapture logs;
    TempPrefs prefs("change");
    // Empty, very long and non-ASCII names are kept exactly; nothing trims or rejects them.
    const std::string longName(300, 'w');
    for (const std::string& name : {std::string("Dragan \u00c7elik \u6d4b\u8bd5 \U0001F3AF"), std::string(),
                                    longName, std::string("  spaced  ")}) {
        {
            // The four rounds share one file. From the second round on, this lobby starts with the
            // name of the round before, so the checks below can pass only if the change took
            // effect.
            LobbyWorld w(prefs.file());
            w.start();
            w.run(2);
            w.menu()->changeNicknameClick(true);
            EXPECT_TRUE(w.menu()->changeNicknameCanvas->activeSelf());
            EXPECT_FALSE(w.menu()->mainMenuCanvas->interactable()) << "only the screen takes input";
            // setNickname() takes the name from a text object, so a plain text stands in for the
            // input field of the screen.
            auto* field = ui::createText(w.menu()->changeNicknameCanvas.get(), "Field", name);
            w.launcher()->setNickname(field);
            w.menu()->changeNicknameClick(false);
            EXPECT_TRUE(w.menu()->mainMenuCanvas->interactable());
            EXPECT_EQ(w.shownNickname(), name);
            EXPECT_EQ(w.client->nickname(), name);
            w.run(1);  // written at the end of the frame
        }
        // The first world is gone by now, so the name has to come from the file. For the empty
        // name this also shows that a stored empty text is not taken for a missing one, which
        // would bring a generated name.
        LobbyWorld next(prefs.file());
        next.start();
        next.run(2);
        EXPECT_EQ(next.shownNickname(), name) << "kept across a restart";
    }
}

TEST(LauncherTest, DamagedPreferencesNeverStopTheLobby) {
    TempPrefs prefs("damaged");
    {
        // The unnamed stream is closed at the end of the statement, so the text is on disk before
        // the lobby opens it. The string and both braces are left open, which makes the whole file
        // unreadable.
        std::ofstream(prefs.file()) << "{\"Nickname\": \"Kept";  // cut short
    }
    {
        test::LogCapture logs;
        LobbyWorld w(prefs.file());
        w.start();
        w.run(2);
        EXPECT_EQ(w.shownNickname().size(), 7u) << "a fresh nickname";
        EXPECT_TRUE(w.menuUnlocked());
        EXPECT_TRUE(std::filesystem::exists(prefs.dir / "prefs.json.corrupt")) << "the damaged file is kept";
    }
    {
        // This replaces the file from the block above. It parses as a whole and just the one value
        // has the wrong type, so the nickname is replaced by a new one and the log tells why.
        std::ofstream(prefs.file())
            << "{\"version\": 1, \"values\": {\"Nickname\": 42.5}}";  // a number where a name belongs
    }
    test::LogCapture logs;
    LobbyWorld w(prefs.file());
    w.start();
    w.run(2);
    EXPECT_EQ(w.shownNickname().size(), 7u);
    EXPECT_TRUE(logs.contains("is not text")) << "the replacement is reported";
}

// The fixture's members outlive the local variables of a test body, so the hub is still there when
// the lobbies and clients made in a test are destroyed.
class HubLobby : public ::testing::Test {
  protected:
    test::LogCapture logs;
    net::MemoryHub hub;
    TempPrefs prefs{"hub"};

    /// Another member, connected and in a room of its own making with `properties`.
    std::unique_ptr<net::NetClient> roomOwner(net::ValueTable properties) {
        // No LobbyWorld need exist yet, so this member is driven by hand: up to 20 rounds of 10 ms
        // for the connection and as many for the room. After the return it moves on only when
        // someone services it, which is why the tests add it to peers.
        auto other = hub.makeClient("Owner");
        other->gameVersion("1");
        EXPECT_TRUE(other->connect({}));
        for (int i = 0; i < 20 && other->state() != net::ConnectionState::connectedToMaster; ++i) {
            hub.advance(10);
            other->service();
        }
        net::RoomOptions options;
        options.maxMembers = 8;
        options.properties = std::move(properties);
        EXPECT_TRUE(other->createRoom({}, options));
        for (int i = 0; i < 20 && !other->inRoom(); ++i) {
            hub.advance(10);
            other->service();
        }
        EXPECT_TRUE(other->inRoom());
        return other;
    }
};

TEST_F(HubLobby, TheMasterPicksAMapAndAJoinerLoadsTheSameOne) {
    LobbyWorld w(prefs.file(), &hub);
    w.start();
    ASSERT_TRUE(w.runUntil([&] { return w.menuUnlocked(); }));
    EXPECT_EQ(statusNow(w), "Online");
    EXPECT_TRUE(logs.contains("connected to the master server"));
    w.menu()->playClicked();  // no room is open: one is made, with this member as master
    ASSERT_TRUE(w.runUntil([&] { return w.probe.loads == 1; }));
    EXPECT_TRUE(w.client->isMasterClient());
    EXPECT_EQ(w.client->room()->maxMembers, 8);
    EXPECT_EQ(w.client->members().size(), 1u) << "a room of its own";

    auto joiner = hub.makeClient("Joiner");
    joiner->gameVersion("1");
    ASSERT_TRUE(joiner->connect({}));
    // Must come before the wait below: step() services the clients in this list, and the joiner's
    // state would not change without it.
    w.peers.push_back(joiner.get());
    ASSERT_TRUE(w.runUntil([&] { return joiner->state() == net::ConnectionState::connectedToMaster; }));
    ASSERT_TRUE(joiner->joinRandomRoom());
    ASSERT_TRUE(w.runUntil([&] { return joiner->inRoom(); }));
    const net::Value* index = joiner->roomProperties().find("sceneIndex");
    ASSERT_TRUE(index && index->as<int32_t>());
    EXPECT_EQ(*index->as<int32_t>(), w.probe.lastIndex);
}

TEST_F(HubLobby, AJoinerLoadsTheRoomsMapWithTheCachedEventsInOrder) {
    auto owner = roomOwner({{"sceneIndex", net::Value(int32_t{2})}});
    net::RaiseEventOptions cached;
    cached.caching = net::EventCaching::addToRoomCache;
    // The content is the event's own number, 0 to 4, so the check at the end can tell a wrong
    // order from a missing event.
    for (int32_t i = 0; i < 5; ++i)
        owner->raiseEvent(101, net::Value(i), cached);
    // One round passes the events to the hub before the lobby joins, so they reach it as cached
    // events of the room.
    hub.advance(10);
    owner->service();

    LobbyWorld w(prefs.file(), &hub);
    w.peers.push_back(owner.get());
    w.start();
    ASSERT_TRUE(w.runUntil([&] { return w.menuUnlocked(); }));
    w.menu()->playClicked();
    ASSERT_TRUE(w.runUntil([&] { return w.probe.loads == 1; }));
    EXPECT_EQ(w.probe.lastIndex, 2);
    EXPECT_TRUE(logs.contains("get scene index 2"));
    EXPECT_FALSE(w.client->isMasterClient());
    ASSERT_EQ(w.probe.cache.size(), 5u);
    // These are the events the map scene copied from the holder while it was built, so they were
    // kept from the join until the map existed.
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(w.probe.cache[static_cast<std::size_t>(i)].code, 101);
        EXPECT_EQ(*w.probe.cache[static_cast<std::size_t>(i)].content.as<int32_t>(), i);
    }
}

TEST_F(HubLobby, AJoinerWithoutAUsableMapWaitsThenReturnsToTheLobbyWithAMessage) {
    // Four ways to name no usable map: no property, a text in place of a number, 0, which is the
    // lobby itself, and 77, for which no scene is registered.
    for (const net::Value& bad :
         {net::Value(), net::Value("two"), net::Value(int32_t{0}), net::Value(int32_t{77})}) {
        net::ValueTable properties;
        // The nil case leaves the property out altogether.
        if (!bad.isNil()) properties.set("sceneIndex", bad);
        auto owner = roomOwner(properties);
        LobbyWorld w(prefs.file(), &hub);
        w.peers.push_back(owner.get());
        w.start();
        ASSERT_TRUE(w.runUntil([&] { return w.menuUnlocked(); }));
        w.launcher()->mapWaitSeconds = 2;
        w.menu()->playClicked();
        ASSERT_TRUE(w.runUntil([&] { return w.client->inRoom(); }));
        // The two frame counts enclose the 2 s wait: the member is still in the room after 50
        // frames and has to be out within 30 more.
        w.run(50);
        EXPECT_TRUE(w.client->inRoom()) << "it waits for the map a while";
        ASSERT_TRUE(w.runUntil([&] { return !w.client->inRoom(); }, 30)) << toString(bad);
        EXPECT_EQ(w.probe.loads, 0) << "no map is loaded";
        EXPECT_EQ(statusNow(w), "That room had no map; back in the lobby");
        EXPECT_TRUE(logs.contains("named no map within 2 s"));
        EXPECT_TRUE(w.client->messageQueueRunning());
        EXPECT_TRUE(w.menuUnlocked()) << "Play can be pressed again";
        // The owner leaves so that the next round's Play cannot end up in this room. The steps
        // after it service the owner and move the hub on, so that the leaving is carried out.
        owner->leaveRoom();
        w.run(5);
    }
}

TEST_F(HubLobby, AMapNamedDuringTheWaitIsLoaded) {
    auto owner = roomOwner({});
    LobbyWorld w(prefs.file(), &hub);
    w.peers.push_back(owner.get());
    w.start();
    ASSERT_TRUE(w.runUntil([&] { return w.menuUnlocked(); }));
    w.menu()->playClicked();
    ASSERT_TRUE(w.runUntil([&] { return w.client->inRoom(); }));
    // The lobby is in the room and waiting by now, so the map reaches it as a property change and
    // not with the join.
    w.run(20);
    owner->setRoomProperties(net::ValueTable{{"sceneIndex", net::Value(int32_t{1})}});
    ASSERT_TRUE(w.runUntil([&] { return w.probe.loads == 1; }));
    EXPECT_EQ(w.probe.lastIndex, 1);
    EXPECT_TRUE(w.client->inRoom());
}

TEST_F(HubLobby, TheCreatorNamesTheMapWithTheRoomItself) {
    LobbyWorld creator(prefs.file(), &hub);
    creator.start();
    ASSERT_TRUE(creator.runUntil([&] { return creator.menuUnlocked(); }));
    creator.menu()->playClicked();
    // The moment the room is asked for, the creator stops hearing the service: it never gets to set a
    // property after the join. A joiner still finds the map.
    ASSERT_TRUE(creator.runUntil([&] { return logs.contains("joining an open room, or making one"); }));
    // Stops delivery to the creator right after its request has been logged. A map set from the
    // join callback would therefore not get out, and the joiner below would find none.
    creator.client->messageQueueRunning(false);
    auto joiner = hub.makeClient("Joiner");
    joiner->gameVersion("1");
    ASSERT_TRUE(joiner->connect({}));
    creator.peers.push_back(joiner.get());
    ASSERT_TRUE(creator.runUntil([&] { return joiner->state() == net::ConnectionState::connectedToMaster; }));
    ASSERT_TRUE(joiner->joinRandomRoom());
    ASSERT_TRUE(creator.runUntil([&] { return joiner->inRoom(); }));
    EXPECT_TRUE(ZintarLauncher::roomMap(joiner->roomProperties()).has_value());
}

TEST_F(HubLobby, AfterALostConnectionPlayTriesTheServerAgainAndFallsBackIfItFails) {
    LobbyWorld w(prefs.file(), &hub);
    w.start();
    ASSERT_TRUE(w.runUntil([&] { return statusNow(w) == "Online"; }));
    hub.drop(*w.client);
    ASSERT_TRUE(w.runUntil([&] { return w.client->offlineMode(); }));
    EXPECT_EQ(statusNow(w), "Offline mode");

    // The try fails as well: the player still gets a match, a local one.
    w.menu()->playClicked();
    EXPECT_EQ(statusNow(w), "Connecting to online service...");
    EXPECT_FALSE(w.client->offlineMode());
    // Dropped before a single step, so the new attempt cannot complete. The one press of Play must
    // still lead to a map, now through the local room.
    hub.drop(*w.client);
    ASSERT_TRUE(w.runUntil([&] { return w.probe.loads == 1; }));
    EXPECT_TRUE(w.client->offlineMode());
    EXPECT_TRUE(w.client->isMasterClient());
    EXPECT_EQ(statusNow(w), "Offline mode");
    // The hub holds no room, so the match that just loaded is a local one.
    EXPECT_TRUE(hub.core().rooms().empty());

    // Back in the lobby, the server answers again: Play goes online.
    w.client->leaveRoom();
    w.engine.world().loadScene(0);
    ASSERT_TRUE(w.runUntil([&] { return w.menuUnlocked(); }));
    // Coming back does not reconnect by itself; the next press of Play does.
    EXPECT_EQ(statusNow(w), "Offline mode");
    w.menu()->playClicked();
    // The probe belongs to the world and counts on over both matches, so the second load makes it
    // 2.
    ASSERT_TRUE(w.runUntil([&] { return w.probe.loads == 2; }));
    EXPECT_FALSE(w.client->offlineMode());
    EXPECT_TRUE(w.client->inRoom());
    EXPECT_EQ(statusNow(w), "Online");
    ASSERT_EQ(hub.core().rooms().size(), 1u);
}

TEST(LauncherTest, OfflineByChoiceOrWithoutANetworkPlayDoesNotRetry) {
    TempPrefs prefs("no-retry");
    LobbyWorld w(prefs.file());  // no transport at all
    w.start();
    w.run(2);
    ASSERT_TRUE(w.client->offlineMode());
    // No transport was there to fail, so this does not count as a failure, and Play has no reason
    // to try the server first.
    EXPECT_FALSE(ZintarLauncher::offlineAfterFailure());
    w.menu()->playClicked();
    // Checked without a step: the local room is entered within the click itself.
    EXPECT_TRUE(w.client->inRoom()) << "straight into the local room";
}

TEST_F(HubLobby, TheChosenBotSkillIsKeptAndTravelsWithTheRoomToEveryMember) {
    {
        LobbyWorld first(prefs.file(), &hub);
        first.start();
        ASSERT_TRUE(first.runUntil([&] { return first.menuUnlocked(); }));
        ASSERT_TRUE(first.skillPicker());
        EXPECT_EQ(first.skillPicker()->chosen(), BotSkill::normal) << "Normal until one is picked";
        first.skillPicker()->choose(BotSkill::easy);
        first.step();  // the preferences are written at the end of the frame
    }
    LobbyWorld w(prefs.file(), &hub);
    w.start();
    ASSERT_TRUE(w.runUntil([&] { return w.menuUnlocked(); }));
    EXPECT_EQ(w.skillPicker()->chosen(), BotSkill::easy) << "kept for the next start";
    // The level is stored as text under its name, not as a number.
    EXPECT_EQ(Prefs::global().getString(bot_skill::prefsKey), "Easy");

    w.menu()->playClicked();  // a new room, with this member as master
    ASSERT_TRUE(w.runUntil([&] { return w.probe.loads == 1; }));
    // The level is read from the room's properties, not from this member's preferences, so a
    // joiner with other preferences gets the same answer.
    EXPECT_EQ(bot_skill::fromRoom(w.client->roomProperties()), BotSkill::easy);
    auto joiner = hub.makeClient("Joiner");
    joiner->gameVersion("1");
    ASSERT_TRUE(joiner->connect({}));
    w.peers.push_back(joiner.get());
    ASSERT_TRUE(w.runUntil([&] { return joiner->state() == net::ConnectionState::connectedToMaster; }));
    ASSERT_TRUE(joiner->joinRandomRoom());
    ASSERT_TRUE(w.runUntil([&] { return joiner->inRoom(); }));
    EXPECT_EQ(bot_skill::fromRoom(joiner->roomProperties()), BotSkill::easy) << "the joiner sees the level";
}

TEST(LauncherTest, AStoredBotSkillThatIsNoLevelPlaysNormalAndIsReported) {
    test::LogCapture logs;
    TempPrefs prefs("bad-skill");
    {
        // Written through a store of its own before the lobby opens the file. The value is a
        // proper text, so the file loads normally and it is the name of the level that is turned
        // down.
        Prefs store(prefs.file());
        store.setString(bot_skill::prefsKey, "Impossible");
        ASSERT_TRUE(store.save());
    }
    LobbyWorld w(prefs.file());
    w.start();
    ASSERT_TRUE(w.runUntil([&] { return w.menuUnlocked(); }));
    EXPECT_EQ(w.skillPicker()->chosen(), BotSkill::normal);
    EXPECT_TRUE(logs.contains("\"BotSkill\" is \"Impossible\""));
    w.menu()->playClicked();
    ASSERT_TRUE(w.runUntil([&] { return w.probe.loads == 1; }));
    // The room carries the level that is really played, so a bad stored text does not reach other
    // members.
    EXPECT_EQ(bot_skill::fromRoom(w.client->roomProperties()), BotSkill::normal);
}

TEST(LauncherTest, TheMasterPicksEitherMapAboutEquallyOften) {
    test::LogCapture logs;
    int counts[3] = {0, 0, 0};
    for (uint64_t seed = 1; seed <= 60; ++seed) {
        // A file for each seed makes every round a first run, with the seed as the one thing that
        // differs.
        TempPrefs prefs("pick-" + std::to_string(seed));
        LobbyWorld w(prefs.file(), nullptr, seed);
        w.start();
        w.run(2);
        w.menu()->playClicked();
        ASSERT_TRUE(w.runUntil([&] { return w.probe.loads == 1; }));
        // The assertion above makes sure that a map was loaded. Without it lastIndex could still
        // be -1, which lies outside the array.
        ++counts[w.probe.lastIndex];
    }
    EXPECT_EQ(counts[0], 0);
    // An even choice gives about 30 of 60 for each map. More than 15 for both leaves room for
    // chance but fails a choice that leans strongly to one side, and the fixed seeds give the same
    // counts on every run.
    EXPECT_GT(counts[1], 15);
    EXPECT_GT(counts[2], 15);
}

}  // namespace
}  // namespace zt
