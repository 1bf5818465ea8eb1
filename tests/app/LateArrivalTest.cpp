// The whole game headless through its real scenes, a member of a room on the in-memory hub beside a
// bare master client: what a member meets when it arrives at a match that is over or about to be.
#include <gtest/gtest.h>

#include <functional>

#include "app/GameEngine.h"
#include "app/GameScenes.h"
#include "match/MatchInterfaces.h"
#include "match/OnlineDeathmatchManager.h"
#include "match/TeamScoreWriter.h"
#include "network/contract/MatchEventCodec.h"
#include "network/lobby/MainMenuManager.h"
#include "platform/core/Engine.h"
#include "platform/core/World.h"
#include "platform/net/NetClient.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "server/hub/MemoryHub.h"
#include "support/LogCapture.h"

namespace zt {
namespace {

class LateArrivalTest : public ::testing::Test {
  protected:
    LateArrivalTest() : engine({.headless = true, .seed = 7, .memoryPrefs = true}) {
        app::addGameServices(engine, nullptr, true, hub.makeTransport());
        net = engine.subsystem<net::NetClient>();
        app::GameSceneOptions options = app::GameSceneOptions::standard();
        options.visuals = false;
        app::registerGameScenes(engine.world(), options);
        master = hub.makeClient("Mia");
        master->gameVersion("1");
    }

    /// One frame of the game, then of the bare master, with the hub's clock moving along.
    void step() {
        hub.advance(engine.config().frameTime * 1000.0);
        engine.step();
        master->service();
    }
    bool runUntil(const std::function<bool()>& done, int maxFrames) {
        for (int i = 0; i < maxFrames && !done(); ++i)
            step();
        return done();
    }
    /// The bare master's room, its match on map 1 running for a while.
    void openRunningRoom(std::vector<int32_t> score) {
        ASSERT_TRUE(master->connect(net::NetSettings{}));
        ASSERT_TRUE(runUntil([&] { return master->connected(); }, 30));
        master->createRoom({}, net::RoomOptions{8});
        ASSERT_TRUE(runUntil([&] { return master->inRoom(); }, 30));
        master->setRoomProperties(net::ValueTable{{"sceneIndex", net::Value(1)},
                                                  {"startTime", net::Value(master->serverTime() - 300.0)},
                                                  {"score", TeamScoreWriter::toValue(score)}});
    }
    /// The game's player opens the lobby and presses Play once the menu unlocks.
    void pressPlay() {
        engine.world().loadSceneNow(0);
        ASSERT_TRUE(runUntil(
            [&] {
                return MainMenuManager::instance && net->state() == net::ConnectionState::connectedToMaster;
            },
            300));
        MainMenuManager::instance->playClicked();
        ASSERT_TRUE(runUntil([&] { return net->inRoom(); }, 60));
    }

    test::LogCapture logs;
    net::MemoryHub hub;
    Engine engine;
    net::NetClient* net = nullptr;
    std::unique_ptr<net::NetClient> master;
};

TEST_F(LateArrivalTest, AnEndHeardWhileTheMapLoadsShowsTheEndPanelAndItsLobbyButtonWorks) {
    openRunningRoom({12, 70});
    pressPlay();
    // The master ends its match while the overlay closes and the map loads.
    master->raiseEvent(matchevents::endMatchCode, matchevents::encodeNothing(),
                       net::RaiseEventOptions{net::Receivers::others});
    ASSERT_TRUE(runUntil(
        [&] {
            auto* match = World::findObjectOfType<OnlineDeathmatchManager>();
            return match && match->isMatchEnded;
        },
        600));
    for (int i = 0; i < 10; ++i)
        step();
    auto* match = World::findObjectOfType<OnlineDeathmatchManager>();
    ASSERT_NE(match, nullptr);
    EXPECT_TRUE(match->teamWonMessage->activeInHierarchy());
    EXPECT_EQ(match->teamWonMessage->getComponentInChildren<ui::Text>()->text(), "Red team won!");
    EXPECT_TRUE(match->blurImage->activeInHierarchy());
    EXPECT_TRUE(match->StatsUI->activeInHierarchy());
    ASSERT_TRUE(match->lobbyButton->activeInHierarchy());
    for (MatchPanel* panel : World::findObjectsOfType<MatchPanel>())
        EXPECT_FALSE(dynamic_cast<Component*>(panel)->gameObject()->activeInHierarchy())
            << "nothing covers the end panel";

    // The Lobby button answers a tap and takes the player back.
    auto* lobby = match->lobbyButton->getComponent<ui::Button>();
    ASSERT_TRUE(lobby->isInteractable()) << "not blocked by a screen that took the touches for itself";
    lobby->click();
    EXPECT_TRUE(runUntil(
        [&] { return engine.world().activeScene().buildIndex() == 0 && MainMenuManager::instance; }, 300));
    EXPECT_FALSE(net->inRoom());
}

}  // namespace
}  // namespace zt
