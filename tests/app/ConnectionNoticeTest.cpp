// The player is told why the connection ended: the whole game headless on the engine loop, on the real
// network transport to a real room server that the test starts and stops. The engine's clock is the
// virtual one; each step also lets a little real time pass, so that the network's own timers run.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/GameEngine.h"
#include "app/GameScenes.h"
#include "network/lobby/ConnectionNotice.h"
#include "network/lobby/MainMenuManager.h"
#include "platform/core/Engine.h"
#include "platform/core/World.h"
#include "platform/net/NetClient.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"
#include "settings/DebugScript.h"
#include "support/LogCapture.h"
#include "support/ServerProcess.h"

namespace zt {
namespace {

using namespace std::chrono_literals;

class ConnectionNoticeTest : public ::testing::Test {
  protected:
    ConnectionNoticeTest() : engine({.headless = true, .seed = 3, .memoryPrefs = true}) {
        app::addGameServices(engine, nullptr, true, app::gameTransport());
        app::GameSceneOptions options = app::GameSceneOptions::standard();
        options.visuals = false;
        options.connection.port = server.port();
        options.connection.connectTimeoutMs = 2000;
        app::registerGameScenes(engine.world(), options);
    }

    /// Steps the engine until `done`, for at most `deadline` of real time.
    bool stepUntil(const std::function<bool()>& done, std::chrono::milliseconds deadline = 15s) {
        const auto end = std::chrono::steady_clock::now() + deadline;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            engine.step();
            std::this_thread::sleep_for(2ms);
        }
        return true;
    }
    int scene() const { return World::current().activeScene().buildIndex(); }
    std::string status() const {
        DebugScript* debug = DebugScript::instance.get();
        return debug && debug->statusText ? debug->statusText->text() : "";
    }
    bool noticeShown() const {
        ConnectionNotice* notice = ConnectionNotice::instance.get();
        return notice && notice->plate && notice->plate->activeInHierarchy();
    }
    std::string noticeText() const {
        ConnectionNotice* notice = ConnectionNotice::instance.get();
        return notice && notice->text ? notice->text->text() : "";
    }

    test::LogCapture logs;
    test::ServerProcess server;
    Engine engine;
};

TEST_F(ConnectionNoticeTest, AServerThatShutsDownDuringAMatchIsNamedOnTheLobbyWithNoAdOverIt) {
    ASSERT_TRUE(server.ok()) << server.error();
    engine.world().loadSceneNow(0);
    ASSERT_TRUE(stepUntil([&] { return status() == "Online"; })) << "status: " << status();
    EXPECT_FALSE(noticeShown()) << "a connection that works needs no word";
    MainMenuManager::instance->playClicked();
    ASSERT_TRUE(stepUntil([&] { return scene() != 0; })) << "no match scene";
    engine.runFor(1.0);

    EXPECT_EQ(server.stop(), 0) << server.log();
    ASSERT_TRUE(stepUntil([&] { return scene() == 0 && noticeShown(); })) << "scene " << scene();
    EXPECT_EQ(noticeText(), "The server shut down: playing offline");
    engine.runFor(1.0);
    EXPECT_EQ(status(), "Offline mode") << "no wait for a server that said it is gone";
    EXPECT_TRUE(engine.subsystem<net::NetClient>()->offlineMode());
    EXPECT_TRUE(MainMenuManager::instance->mainMenuCanvas->interactable());
    EXPECT_EQ(World::findObject("Ad Interstitial"), nullptr) << "an advertisement over the notice";
    EXPECT_TRUE(noticeShown());

    // It goes after a few seconds, and stays gone.
    engine.runFor(ConnectionNotice::instance->showSeconds);
    EXPECT_FALSE(noticeShown());
    engine.runFor(1.0);
    EXPECT_FALSE(noticeShown());
    EXPECT_EQ(World::findObject("Ad Interstitial"), nullptr);
}

TEST(ConnectionNoticeText, EachEndThatNeedsAWordHasOne) {
    using C = net::DisconnectCause;
    const struct {
        C cause;
        const char* text;
    } cases[] = {
        {C::serverShutdown, "The server shut down: playing offline"},
        {C::timeout, "Connection lost"},
        {C::idleTimeout, "Connection lost"},
        {C::kickedByMaster, "Kicked: room full"},
        {C::serverFull, "The server is full: playing offline"},
        {C::versionMismatch, "The server runs another version of the game: playing offline"},
        // Offline by choice, the player's own leaving, or no server at the first try: the status line
        // says "Offline mode", and nothing covers the lobby.
        {C::none, ""},
        {C::clientDisconnect, ""},
        {C::connectFailed, ""},
        {C::noTransport, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConnectionNotice::textFor(c.cause), c.text) << net::toString(c.cause);
}

}  // namespace
}  // namespace zt
