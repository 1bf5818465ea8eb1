// Private rooms on real zintar-server processes on loopback, spoken to by the game's own client library
// over UDP: the messages a joiner by code gets (a wrong code, a full room, an ended match), a flood of
// wrong codes from one address that is slowed and logged while the private room goes on, and a join
// by code at one node of a pool that lands in the room another node holds.
#include "platform/net/NetClient.h"
#include "platform/net/native/EnetTransport.h"
#include "platform/wire/HostPort.h"
#include "support/RedisProcess.h"
#include "support/ServerProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace zt::server {
namespace {

using namespace std::chrono_literals;

/// One member as the friends' lobby plays it: what the service answered, kept for the test.
class Friend final : public net::NetListener {
  public:
    explicit Friend(uint16_t port, std::string nickname) : client(std::make_unique<net::EnetTransport>()) {
        client.gameVersion("1");
        client.nickname(std::move(nickname));
        client.addListener(*this);
        net::NetSettings settings;
        settings.port = port;
        settings.connectTimeoutMs = 3000;
        client.connect(settings);
    }
    net::NetClient client;
    std::vector<std::string> failures;
    net::DisconnectCause cause = net::DisconnectCause::none;
    int echoes = 0;

    void onJoinByCodeFailed(const std::string& reason) override { failures.push_back(reason); }
    void onCreatePrivateRoomFailed(const std::string& reason) override { failures.push_back(reason); }
    void onDisconnected(net::DisconnectCause c) override { cause = c; }
    void onEvent(const net::NetEvent& e) override {
        if (e.code == 7) ++echoes;
    }
    bool ready() const { return client.state() == net::ConnectionState::connectedToMaster; }
    std::string code() const { return client.room() ? client.room()->code : ""; }
};

template <typename F>
bool serviceUntil(std::vector<Friend*> members, F done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        for (Friend* m : members)
            m->client.service();
        if (done()) return true;
        std::this_thread::sleep_for(5ms);
    }
    return done();
}

/// A member that has made a private room of `maxMembers`, its code known.
std::unique_ptr<Friend> host(uint16_t port, uint8_t maxMembers = 8) {
    auto h = std::make_unique<Friend>(port, "Host");
    EXPECT_TRUE(serviceUntil(
        {h.get()}, [&] { return h->ready(); }, 5s));
    h->client.createPrivateRoom(net::RoomOptions{maxMembers, true, false, {}});
    EXPECT_TRUE(serviceUntil(
        {h.get()}, [&] { return !h->code().empty(); }, 5s));
    return h;
}

TEST(PrivateRoomServer, AWrongCodeAFullRoomAndAnEndedMatchEachSayWhy) {
    test::ServerProcess server;
    ASSERT_TRUE(server.ok()) << server.error();
    auto creator = host(server.port(), 2);
    const std::string code = creator->code();
    Friend ann(server.port(), "Ann"), bob(server.port(), "Bob");
    ASSERT_TRUE(serviceUntil(
        {creator.get(), &ann, &bob}, [&] { return ann.ready() && bob.ready(); }, 5s));

    bob.client.joinByCode("ZZZ-ZZZ");
    ann.client.joinByCode(code);
    ASSERT_TRUE(serviceUntil(
        {creator.get(), &ann, &bob}, [&] { return ann.client.inRoom() && !bob.failures.empty(); }, 5s));
    EXPECT_EQ(bob.failures.back(), "no room has that code");
    EXPECT_EQ(ann.client.room()->name, creator->client.room()->name);
    EXPECT_EQ(ann.client.room()->hostActor, creator->client.localActor());

    bob.client.joinByCode(code);
    ASSERT_TRUE(serviceUntil(
        {creator.get(), &ann, &bob}, [&] { return bob.failures.size() == 2; }, 5s));
    EXPECT_EQ(bob.failures.back(), "the room is full");

    // The match ends as every match does: its master closes the room. Whoever comes later hears so.
    creator->client.roomOpen(false);
    ann.client.leaveRoom();
    ASSERT_TRUE(serviceUntil(
        {creator.get(), &ann, &bob}, [&] { return !ann.client.inRoom(); }, 5s));
    bob.client.joinByCode(code);
    ASSERT_TRUE(serviceUntil(
        {creator.get(), &ann, &bob}, [&] { return bob.failures.size() == 3; }, 5s));
    EXPECT_EQ(bob.failures.back(), "the room's match has ended");
}

TEST(PrivateRoomServer, AThousandWrongCodesFromOneAddressAreSlowedAndLoggedWhileTheRoomGoesOn) {
    test::ServerProcess server(
        test::ServerProcess::Options{.config = R"({"log": {"statsIntervalSeconds": 0}})"});
    ASSERT_TRUE(server.ok()) << server.error();
    auto creator = host(server.port());
    const std::string code = creator->code();
    // Twenty connections from one address, fifty codes each, all sent at once past the client's own
    // one-request-at-a-time: the server holds each connection to one guess at a time.
    std::vector<std::unique_ptr<Friend>> guessers;
    std::vector<Friend*> all{creator.get()};
    for (int i = 0; i < 20; ++i) {
        guessers.push_back(std::make_unique<Friend>(server.port(), "g" + std::to_string(i)));
        all.push_back(guessers.back().get());
    }
    ASSERT_TRUE(serviceUntil(
        all,
        [&] {
            return std::all_of(guessers.begin(), guessers.end(), [](const auto& g) { return g->ready(); });
        },
        10s));
    int sent = 0;
    for (auto& g : guessers) {
        g->client.joinByCode(code == "AAAAAA" ? "BBBBBB" : "AAAAAA");
        for (int i = 1; i < 50; ++i)
            g->client.transport()->send(
                net::JoinByCodeRequest{"CCCC" + std::string(1, "ABCDEFGH"[i % 8]) + "D", {}});
        sent += 50;
    }
    EXPECT_EQ(sent, 1000);
    // The room goes on meanwhile: its host hears its own events.
    const auto answers = [&] {
        std::size_t n = 0;
        for (const auto& g : guessers)
            n += g->failures.size();
        return n;
    };
    for (int round = 0; round < 10; ++round) {
        creator->client.raiseEvent(7, net::Value(round), {net::Receivers::all});
        serviceUntil(
            all, [] { return false; }, 200ms);
    }
    // Two seconds: one answer a connection at most, each after the wrong-code delay.
    EXPECT_LE(answers(), guessers.size());
    EXPECT_GE(answers(), 1u);
    EXPECT_EQ(creator->echoes, 10);
    EXPECT_TRUE(creator->client.inRoom());
    EXPECT_EQ(creator->cause, net::DisconnectCause::none);
    // The first wrong code is logged at once; the rest of the burst (the address's allowance of ten
    // a minute, then turned away) a second later, and the connections' extra codes as dropped.
    ASSERT_TRUE(server.waitForLog("guessed from 127.0.0.1 since the last line: 1 wrong, 0 turned away", 2s))
        << server.log();
    ASSERT_TRUE(server.waitForLog("9 wrong, 10 turned away for too many wrong codes", 3s)) << server.log();
    ASSERT_TRUE(server.waitForLog("dropped: a join by code while the last one waits", 1s)) << server.log();
    // Past the address's allowance even the right code is turned away, which is what makes guessing slow.
    std::size_t turnedAway = 0;
    for (const auto& g : guessers)
        for (const std::string& f : g->failures)
            turnedAway += f.starts_with("too many wrong codes") ? 1 : 0;
    EXPECT_GT(turnedAway, 0u);
    EXPECT_TRUE(server.running());
}

TEST(PrivateRoomServer, AJoinByCodeAtAnyNodeLandsInTheRoomAnotherNodeHolds) {
    test::RedisProcess redis;
    const std::string config = R"({"directory": {"redis": "127.0.0.1:)" + std::to_string(redis.port()) +
                               R"(", "heartbeatMs": 200, "expiryMs": 1000}})";
    test::ServerProcess a(test::ServerProcess::Options{.config = config});
    test::ServerProcess b(test::ServerProcess::Options{.config = config});
    ASSERT_TRUE(a.ok() && b.ok()) << a.error() << b.error();
    auto creator = host(a.port());
    const std::string code = creator->code();
    // Published with the room at the next heartbeat.
    Friend ann(b.port(), "Ann");
    std::string lower = code;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    bool asked = false;
    ASSERT_TRUE(serviceUntil(
        {creator.get(), &ann},
        [&] {
            if (ann.ready() && !asked) {
                asked = true;
                ann.client.joinByCode(lower.substr(0, 2) + " " + lower.substr(2));
            }
            if (!ann.failures.empty() && ann.ready()) {
                ann.failures.clear();  // asked before the room was listed: ask again
                asked = false;
            }
            return ann.client.inRoom();
        },
        10s))
        << b.log();
    EXPECT_EQ(ann.client.nodeAddress(), net::formatHostPort("127.0.0.1", a.port()));
    EXPECT_EQ(ann.client.room()->name, creator->client.room()->name);
    EXPECT_EQ(ann.code(), code);
}

}  // namespace
}  // namespace zt::server
