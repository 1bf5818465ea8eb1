// A client's side of redirects, against a scripted service: what it follows, and what it refuses.
#include "NetTestSupport.h"
#include "platform/net/NetClient.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>

namespace zt::net {
namespace {

/// Answers hello with a welcome and every room request with what `answer` says, on any address.
class ScriptedService final : public NetTransport {
  public:
    // Also receives the settings of the connection in use, so one script can play several nodes
    // and tell them apart by host and port. It must be set before the client connects, because
    // calling an empty std::function throws.
    std::function<ServerMessage(const Request&, const NetSettings&)> answer;
    std::vector<std::string> opened;  ///< HOST:PORT of each connection, in order

    // The connection succeeds at once, but the client learns of it only from its next poll, as
    // with a real transport.
    void open(const NetSettings& settings) override {
        _settings = settings;
        opened.push_back(settings.host + ":" + std::to_string(settings.port));
        _inbox.push_back(TransportEvent{TransportEvent::Kind::connected, {}, {}});
    }
    // Events not yet polled die with the connection, so an answer from the node being left cannot
    // turn up after the move to the next one.
    void close() override { _inbox.clear(); }
    // A ping is accepted but gets no answer, and does not reach the script, which therefore sees
    // nothing but the client's real requests.
    bool send(const Request& request) override {
        if (std::holds_alternative<HelloRequest>(request)) {
            push(WelcomeMessage{0});
        } else if (!std::holds_alternative<PingRequest>(request)) {
            push(answer(request, _settings));
        }
        return true;
    }
    // Moves the events out and empties the inbox, so each is handed over once.
    void poll(std::vector<TransportEvent>& out) override {
        for (auto& e : _inbox)
            out.push_back(std::move(e));
        _inbox.clear();
    }

  private:
    void push(ServerMessage m) {
        _inbox.push_back(TransportEvent{TransportEvent::Kind::message, std::move(m), {}});
    }
    NetSettings _settings;
    std::vector<TransportEvent> _inbox;
};

JoinedMessage joined(std::string room) {
    return JoinedMessage{std::move(room), 8, true, true, {}, {MemberInfo{1, "me", {}}}, 1, 1, 0};
}

struct Fixture {
    zt::test::LogCapture quiet;
    // Taken before the transport is moved into the client, which owns it from then on, so the
    // pointer is good only as long as the client lives.
    ScriptedService* service = nullptr;
    std::unique_ptr<NetClient> client;
    test::Recorder recorder;
    double now = 0;

    explicit Fixture(std::function<ServerMessage(const Request&, const NetSettings&)> answer) {
        auto transport = std::make_unique<ScriptedService>();
        service = transport.get();
        service->answer = std::move(answer);
        client = std::make_unique<NetClient>(std::move(transport), [this] { return now; });
        client->addListener(recorder);
        client->connect(NetSettings{});
        run();
    }
    // Ten rounds of 10 ms on the fixture's own clock. Hello, welcome, request, redirect and the
    // second connection take several polls, so one service call would not carry a join through.
    void run() {
        for (int i = 0; i < 10; ++i) {
            now += 10;
            client->service();
        }
    }
};

TEST(Redirect, TheClientFollowsToTheHostingNodeAndTheGameSeesOneJoin) {
    Fixture f([](const Request& r, const NetSettings& at) -> ServerMessage {
        // The first node hosts nothing itself and points the client to room "far" on another
        // address.
        if (at.port == 27015 && std::holds_alternative<JoinRandomRoomRequest>(r))
            return RedirectMessage{Operation::joinRoom, "127.0.0.7:27016", "far", "tk"};
        if (auto* join = std::get_if<JoinRoomRequest>(&r)) {
            // The second node lets the client in only if host, room name and ticket all arrive as
            // the redirect gave them; anything else ends in "unexpected".
            if (at.host == "127.0.0.7" && join->name == "far" && join->ticket == "tk") return joined("far");
        }
        return OperationFailedMessage{Operation::joinRoom, "unexpected"};
    });
    f.recorder.take();
    f.client->joinRandomRoom();
    f.run();
    ASSERT_TRUE(f.client->inRoom()) << ::testing::PrintToString(f.recorder.lines);
    // Moving between nodes is not reported: no disconnection and no second "connected".
    EXPECT_EQ(f.recorder.take(), std::vector<std::string>{"joined"});
    EXPECT_EQ(f.client->nodeAddress(), "127.0.0.7:27016");
    EXPECT_EQ(f.service->opened, (std::vector<std::string>{"127.0.0.1:27015", "127.0.0.7:27016"}));
}

TEST(Redirect, AHostileOrBrokenServiceFailsTheRequestAndTheClientStaysConnected) {
    struct Case {
        const char* what;
        RedirectMessage redirect;
        const char* failure;
    };
    // The first three redirects are refused as malformed. The last is well formed, but each node
    // answers with it again, so only the limit on redirects ends the chase.
    const Case cases[] = {
        {"no port",
         {Operation::joinRoom, "127.0.0.7", "r", "t"},
         "join random failed: the service sent a malformed redirect"},
        {"no room",
         {Operation::joinRoom, "127.0.0.7:1", "", "t"},
         "join random failed: the service sent a malformed redirect"},
        {"creation for a join",
         {Operation::createRoom, "127.0.0.7:1", "", "t"},
         "join random failed: the service sent a malformed redirect"},
        {"endless", {Operation::joinRoom, "127.0.0.7:1", "r", "t"}, "join random failed: too many redirects"},
    };
    for (const Case& c : cases) {
        Fixture f([&](const Request&, const NetSettings&) -> ServerMessage { return c.redirect; });
        f.recorder.take();
        f.client->joinRandomRoom();
        f.run();
        EXPECT_FALSE(f.client->inRoom()) << c.what;
        EXPECT_EQ(f.client->state(), ConnectionState::connectedToMaster) << c.what;
        // The failure carries the name of what the game asked for, a random join, although the
        // redirect speaks of joining a named room.
        EXPECT_EQ(f.recorder.take(), std::vector<std::string>{c.failure}) << c.what;
        // The first connection plus at most one for each redirect allowed.
        EXPECT_LE(f.service->opened.size(), 1u + NetClient::kMaxRedirects) << c.what;
    }
}

TEST(Redirect, ACreationTakesItsOptionsAndTheTicketToTheChosenNode) {
    CreateRoomRequest seen;
    Fixture f([&](const Request& r, const NetSettings& at) -> ServerMessage {
        if (auto* create = std::get_if<CreateRoomRequest>(&r)) {
            if (at.port == 27015) return RedirectMessage{Operation::createRoom, "[::1]:4000", "", "c1"};
            // Copied, because the request belongs to the client's call and the checks run after it
            // has returned.
            seen = *create;
            return joined("made");
        }
        return OperationFailedMessage{Operation::createRoom, "unexpected"};
    });
    RoomOptions options;
    options.maxMembers = 8;
    options.properties = ValueTable{{"sceneIndex", Value(2)}};
    f.client->createRoom({}, options);
    f.run();
    ASSERT_TRUE(f.client->inRoom());
    // The second node must receive the whole creation again: the 8 members and the properties come
    // from the game's options, the ticket "c1" from the redirect.
    EXPECT_EQ(seen.maxMembers, 8);
    EXPECT_EQ(seen.ticket, "c1");
    ASSERT_TRUE(seen.properties.find("sceneIndex"));
    // The brackets around the IPv6 host stay in the address, which keeps its colons apart from the
    // one before the port.
    EXPECT_EQ(f.client->nodeAddress(), "[::1]:4000");
}

}  // namespace
}  // namespace zt::net
