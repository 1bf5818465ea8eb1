// Players who all press Play at the same moment: 24 members of the game's own client library, each
// asking to join a random open room or make one as soon as it is connected, against one zintar-server
// and against a pool of two nodes sharing a redis-server, all started here on loopback. They must fill
// rooms of eight one after another, not make a room each.
#include "platform/net/NetClient.h"
#include "platform/net/native/EnetTransport.h"
#include "platform/wire/HostPort.h"
#include "server/directory/RedisDirectory.h"
#include "support/RedisProcess.h"
#include "support/ServerProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <thread>

namespace zt::server {
namespace {

using namespace std::chrono_literals;

constexpr int kMembers = 24;

/// A member that presses Play the moment it is connected.
class Player final : public net::NetListener {
  public:
    explicit Player(uint16_t frontDoor) : client(std::make_unique<net::EnetTransport>()) {
        client.gameVersion("1");
        client.addListener(*this);
        net::NetSettings settings;
        settings.port = frontDoor;
        settings.connectTimeoutMs = 5000;
        settings.timeoutMs = 5000;
        client.connect(settings);
    }
    void onConnectedToMaster() override {
        net::RoomOptions options;
        options.maxMembers = 8;
        options.properties.set("sceneIndex", net::Value(1));
        client.joinOrCreateRoom(options);
    }
    void onJoinOrCreateFailed(const std::string& why) override { failure = why; }

    net::NetClient client;
    std::string failure;
};

class JoinBurst : public ::testing::Test {
  protected:
    std::vector<std::unique_ptr<Player>> players;

    /// Services every player until all are in rooms or the time is up; whether they are.
    bool allInRooms(std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        for (;;) {
            bool all = true;
            for (auto& p : players) {
                p->client.service();
                all = all && p->client.inRoom();
            }
            if (all) return true;
            if (std::chrono::steady_clock::now() >= end) return false;
            std::this_thread::sleep_for(2ms);
        }
    }
    /// Room name -> the nodes its members are connected to, one entry per member.
    std::map<std::string, std::vector<std::string>> rooms() const {
        std::map<std::string, std::vector<std::string>> out;
        for (const auto& p : players)
            out[p->client.room()->name].push_back(p->client.nodeAddress());
        return out;
    }
    void expectThreeFullRooms() {
        const auto byRoom = rooms();
        EXPECT_EQ(byRoom.size(), 3u);
        for (const auto& [name, nodes] : byRoom) {
            EXPECT_EQ(nodes.size(), 8u) << name;
            for (const std::string& node : nodes)
                EXPECT_EQ(node, nodes.front()) << "a room lives on one node";
        }
        for (const auto& p : players) {
            int masters = 0;
            for (const auto& m : p->client.members())
                masters += m.actorNumber == p->client.room()->masterActor;
            EXPECT_EQ(masters, 1);
        }
    }
};

TEST_F(JoinBurst, TwentyFourAtOnceOnOneNodeMakeThreeFullRooms) {
    test::ServerProcess server;
    ASSERT_TRUE(server.ok()) << server.error();
    for (int i = 0; i < kMembers; ++i)
        players.push_back(std::make_unique<Player>(server.port()));
    ASSERT_TRUE(allInRooms(10s)) << server.log();
    expectThreeFullRooms();
}

TEST_F(JoinBurst, TwentyFourAtOnceOnFourUdpHostsSharingOnePortMakeThreeFullRooms) {
    // One room host behind four ENet hosts on one port: the kernel spreads the members over them by
    // their addresses, and a room's members on different hosts still meet.
    test::ServerProcess server({.config = R"({"udpHosts": 4, "log": {"statsIntervalSeconds": 1}})"});
    ASSERT_TRUE(server.ok()) << server.error();
    for (int i = 0; i < kMembers; ++i)
        players.push_back(std::make_unique<Player>(server.port()));
    ASSERT_TRUE(allInRooms(10s)) << server.log();
    expectThreeFullRooms();
    ASSERT_TRUE(server.waitForLog("listeners udp=24 ", 5s)) << server.log();
    const std::string log = server.log();
    const auto at = log.find("udpHosts=", log.find("listeners udp=24 ")) + 9;
    int hostsUsed = 0;
    for (std::size_t i = at; i < log.size() && log[i] != ' ' && log[i] != '\n'; ++i)
        hostsUsed += log[i] != '0' && log[i] != '/' && (i == at || log[i - 1] == '/');
    EXPECT_GE(hostsUsed, 2) << "every member on one host: " << log.substr(at, 20);
}

TEST_F(JoinBurst, TwentyFourAtOnceOnATwoNodePoolMakeThreeFullRooms) {
    test::RedisProcess redis;
    const std::string config = R"({"directory": {"redis": "127.0.0.1:)" + std::to_string(redis.port()) +
                               R"(", "heartbeatMs": 200, "expiryMs": 1000}})";
    std::vector<std::unique_ptr<test::ServerProcess>> nodes;
    for (int i = 0; i < 2; ++i) {
        nodes.push_back(
            std::make_unique<test::ServerProcess>(test::ServerProcess::Options{.config = config}));
        ASSERT_TRUE(nodes.back()->ok()) << nodes.back()->error();
    }
    // Both nodes listed in the pool before anyone plays.
    net::RedisDirectory view{net::RedisDirectoryConfig{"127.0.0.1", redis.port(), "zintar:", 250, 500, 100}};
    const auto end = std::chrono::steady_clock::now() + 5s;
    auto listed = [&] {
        auto counts = view.counts(0);
        return counts && counts->nodes == 2;
    };
    while (!listed() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(listed()) << "the nodes never listed themselves";
    for (int i = 0; i < kMembers; ++i)
        players.push_back(std::make_unique<Player>(nodes[static_cast<std::size_t>(i % 2)]->port()));
    ASSERT_TRUE(allInRooms(10s)) << nodes[0]->log() << nodes[1]->log();
    expectThreeFullRooms();
}

}  // namespace
}  // namespace zt::server
