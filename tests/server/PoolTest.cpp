// Three zintar-server nodes and one redis-server, all started here on loopback, and 48 members made of
// the game's own client library (NetClient over the network transport) that act as the lobby does:
// join at random, create a room of 8 when none is open, stream their fighter, and fall back to offline
// mode when the connection ends. Lighter than 48 game processes, the same wire and the same servers.
#include "ServerConfig.h"
#include "platform/net/NetClient.h"
#include "platform/net/native/EnetTransport.h"
#include "platform/wire/HostPort.h"
#include "server/directory/RedisDirectory.h"
#include "server/hub/LocalRoom.h"
#include "support/RedisProcess.h"
#include "support/ServerProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string_view>
#include <thread>

namespace zt::server {
namespace {

using namespace std::chrono_literals;

constexpr int kHeartbeatMs = 200;
constexpr int kExpiryMs = 1000;

/// A member as the lobby plays it, with one streamed fighter: each record carries a running count.
class Member final : public net::NetListener, public net::NetObserver {
  public:
    explicit Member(uint16_t frontDoor)
        : client(std::make_unique<net::EnetTransport>(), net::steadyTimeSource(), net::localRooms()) {
        client.gameVersion("1");
        client.nickname("m" + std::to_string(frontDoor));
        client.addListener(*this);
        net::NetSettings settings;
        settings.port = frontDoor;
        settings.connectTimeoutMs = 3000;
        settings.timeoutMs = 2000;
        client.connect(settings);
    }

    net::NetClient client;
    bool offline = false;
    /// Records received, per sending actor.
    std::map<int32_t, int> heard;

    void onConnectedToMaster() override { client.joinRandomRoom(); }
    void onJoinRandomFailed(const std::string&) override {
        net::RoomOptions options;
        options.maxMembers = 8;
        client.createRoom({}, options);
    }
    void onJoinedRoom() override {
        if (offline) return;
        if (client.isMasterClient()) client.setRoomProperties({{"sceneIndex", net::Value(1)}});
        _own.addObserver(*this);
        client.allocateViewId(_own);
        for (const net::NetMember& m : client.members())
            if (!m.isLocal) watch(m.actorNumber);
    }
    void onMemberEntered(const net::NetMember& m) override { watch(m.actorNumber); }
    void onDisconnected(net::DisconnectCause) override {
        // As the lobby does: whatever the cause, the game goes on offline.
        offline = true;
        _copies.clear();
        client.offlineMode(true);
    }

    void writeStream(net::NetStreamWriter& w) override { w.write(net::Value(++_sent)); }
    void readStream(net::NetStreamReader& r, const net::NetStreamInfo& info) override {
        if (r.read<int32_t>()) ++heard[info.senderActor];
    }
    std::string node() const { return client.nodeAddress(); }
    /// Records this member has streamed.
    int sent() const { return _sent; }
    std::string room() const { return client.room() ? client.room()->name : ""; }

  private:
    void watch(int32_t actor) {
        auto view = std::make_unique<net::NetView>();
        view->addObserver(*this);
        view->viewId(actor * net::kViewIdsPerActor + 1);
        client.registerView(*view);
        _copies.push_back(std::move(view));
    }
    net::NetView _own;
    std::vector<std::unique_ptr<net::NetView>> _copies;
    int32_t _sent = 0;
};

class PoolOfThree : public ::testing::Test {
  protected:
    test::RedisProcess redis;
    std::vector<std::unique_ptr<test::ServerProcess>> nodes;
    std::vector<std::unique_ptr<Member>> members;
    net::RedisDirectory view{net::RedisDirectoryConfig{"127.0.0.1", redis.port(), "zintar:", 250, 500, 100}};

    void SetUp() override {
        const std::string config =
            R"({"timeoutMs": 2000, "log": {"statsIntervalSeconds": 1}, "directory": {"redis": "127.0.0.1:)" +
            std::to_string(redis.port()) + R"(", "heartbeatMs": )" + std::to_string(kHeartbeatMs) +
            R"(, "expiryMs": )" + std::to_string(kExpiryMs) + "}}";
        for (int i = 0; i < 3; ++i) {
            nodes.push_back(
                std::make_unique<test::ServerProcess>(test::ServerProcess::Options{.config = config}));
            ASSERT_TRUE(nodes.back()->ok()) << nodes.back()->error();
        }
        ASSERT_TRUE(waitFor([&] { return counts().nodes == 3; }, 3s)) << "nodes never listed";
    }

    net::DirectoryCounts counts() {
        auto c = view.counts(0);
        return c ? c.value() : net::DirectoryCounts{};
    }
    std::string address(int node) const { return net::formatHostPort("127.0.0.1", nodes[node]->port()); }

    void serviceAll() {
        for (auto& m : members)
            m->client.service();
    }
    /// Services every member until `done` holds or the time is up.
    template <typename F>
    bool waitFor(F done, std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            serviceAll();
            if (done()) return true;
            std::this_thread::sleep_for(5ms);
        }
        return done();
    }
    /// Whether node `i` has logged `fragment`.
    bool logged(int i, std::string_view fragment) const {
        return nodes[i]->log().find(fragment) != std::string::npos;
    }
    /// Whether every member has heard at least `records` from each of the seven others in its room.
    bool everyoneHeard(int records) const {
        for (const auto& m : members) {
            if (m->heard.size() < 7) return false;
            for (auto [actor, n] : m->heard)
                if (n < records) return false;
        }
        return true;
    }
    /// The member in `listener`'s room with actor number `actor`.
    Member& sender(const Member& listener, int32_t actor) const {
        for (const auto& m : members)
            if (m->room() == listener.room() && m->client.localActor() == actor) return *m;
        throw std::runtime_error("no member " + std::to_string(actor) + " in room " + listener.room());
    }
    /// A new member at front door `front`, in a room when this returns (or the test fails).
    Member& join(int front) {
        members.push_back(std::make_unique<Member>(nodes[front]->port()));
        Member& m = *members.back();
        EXPECT_TRUE(waitFor([&] { return m.client.inRoom(); }, 5s)) << "member " << members.size();
        return m;
    }
    /// Rooms by name: their members, all of whom must be connected to one node.
    std::map<std::string, std::vector<Member*>> rooms(std::size_t from = 0) {
        std::map<std::string, std::vector<Member*>> out;
        for (std::size_t i = from; i < members.size(); ++i) {
            if (!members[i]->offline && members[i]->client.inRoom())
                out[members[i]->room()].push_back(members[i].get());
        }
        return out;
    }
};

TEST_F(PoolOfThree, FortyEightMembersFillSixRoomsOverThreeNodesThatSurviveANodeAndRedisGoing) {
    // Every member knows one address: each uses one node of the list as its front door, in turn.
    for (int i = 0; i < 48; ++i)
        join(i % 3);
    auto byRoom = rooms();
    ASSERT_EQ(byRoom.size(), 6u);
    std::map<std::string, int> roomsPerNode;
    for (auto& [name, in] : byRoom) {
        ASSERT_EQ(in.size(), 8u) << name;
        for (Member* m : in)
            EXPECT_EQ(m->node(), in.front()->node()) << "a room lives on one node";
        ++roomsPerNode[in.front()->node()];
    }
    EXPECT_EQ(roomsPerNode, (std::map<std::string, int>{{address(0), 2}, {address(1), 2}, {address(2), 2}}));
    ASSERT_TRUE(waitFor([&] { return counts().rooms == 6; }, 2s));

    // Every room plays: each member hears each of its seven others, never more than they sent.
    EXPECT_TRUE(waitFor([&] { return everyoneHeard(10); }, 10s)) << "some member never heard all of its room";
    for (auto& m : members) {
        EXPECT_EQ(m->heard.size(), 7u) << m->room();
        for (auto [actor, n] : m->heard)
            EXPECT_LE(n, sender(*m, actor).sent()) << m->room() << " from actor " << actor;
    }

    // Node 1 dies mid-match. By Redis's own clock its record ends within one expiry of its last
    // heartbeat (or has ended already): it is not listed past its expiry.
    const std::string dead = address(1);
    nodes[1]->kill();
    const std::string answer = redis.command({"PTTL", "zintar:node:" + dead});
    ASSERT_FALSE(answer.empty()) << "redis-cli gave no answer";
    const int recordLeftMs = std::stoi(answer);
    EXPECT_NE(recordLeftMs, -1) << "the record of a node has no expiry";
    EXPECT_LE(recordLeftMs, kExpiryMs);
    ASSERT_TRUE(waitFor([&] { return counts().nodes == 2 && counts().rooms == 4; }, 5s));
    // Its members fall back to offline mode once their connection times out; the others play on.
    std::map<Member*, std::map<int32_t, int>> before;
    for (auto& m : members)
        before[m.get()] = m->heard;
    ASSERT_TRUE(waitFor(
        [&] {
            for (auto& m : members)
                if ((m->node() == dead || before[m.get()].empty()) && !m->offline) return false;
            return true;
        },
        5s));
    int offline = 0;
    for (auto& m : members) {
        if (m->offline) {
            ++offline;
            EXPECT_TRUE(m->client.inRoom() && m->client.room()->offline) << "offline match";
        }
    }
    EXPECT_EQ(offline, 16);
    // New joins go to the other nodes: the four rooms left are full, so a new one is made on one of them.
    const std::size_t firstNew = members.size();
    for (int i = 0; i < 8; ++i)
        join(i % 2 == 0 ? 0 : 2);
    auto fresh = rooms(firstNew);
    ASSERT_EQ(fresh.size(), 1u);
    EXPECT_NE(fresh.begin()->second.front()->node(), dead);

    // Redis goes and comes back, empty; matches already running never notice. Once both nodes say
    // that the directory is gone, every member still in a match hears ten more records from each of
    // the others before Redis is back.
    redis.stop();
    for (int i : {0, 2})
        ASSERT_TRUE(waitFor([&] { return logged(i, "places members in its own rooms meanwhile"); }, 5s))
            << nodes[i]->log();
    for (auto& m : members)
        before[m.get()] = m->heard;
    const auto heardTenMore = [&] {
        for (auto& m : members) {
            if (m->offline) continue;
            for (auto [actor, n] : m->heard)
                if (n < before[m.get()][actor] + 10) return false;
        }
        return true;
    };
    EXPECT_TRUE(waitFor(heardTenMore, 10s)) << "the match stalled while Redis was away";
    for (auto& m : members)
        EXPECT_TRUE(m->offline || m->client.inRoom());
    ASSERT_TRUE(redis.start());
    ASSERT_TRUE(waitFor([&] { return counts().nodes == 2 && counts().rooms == 5; }, 5s))
        << "directory not whole again: " << counts().nodes << " nodes, " << counts().rooms << " rooms";
    for (int i : {0, 2})
        EXPECT_TRUE(waitFor([&] { return logged(i, "room directory: reachable again"); }, 5s))
            << nodes[i]->log();
}

TEST(PoolConfig, TheDirectorySectionIsReadAndItsMistakesNamed) {
    auto config = parseServerConfig(R"({"directory": {"redis": "127.0.0.1:6379", "advertise": "[::1]:27015",
        "advertiseWebSocket": "eu.example:443", "node": "eu-1", "keyPrefix": "z:", "heartbeatMs": 500,
        "expiryMs": 2000}})",
                                    "t.json");
    ASSERT_TRUE(config) << config.error();
    EXPECT_EQ(config->directory.redis, "127.0.0.1:6379");
    EXPECT_EQ(config->directory.advertise, "[::1]:27015");
    EXPECT_EQ(config->directory.advertiseWebSocket, "eu.example:443");
    EXPECT_EQ(config->directory.node, "eu-1");
    EXPECT_EQ(config->directory.expiryMs, 2000u);
    EXPECT_TRUE(parseServerConfig("{}", "t.json")->directory.redis.empty()) << "alone unless told";
    struct Case {
        const char* text;
        const char* message;
    };
    for (Case c : {Case{R"({"directory": {"redis": "localhost"}})", "directory.redis must be HOST:PORT"},
                   Case{R"({"directory": {"advertise": "a:b"}})", "directory.advertise must be HOST:PORT"},
                   Case{R"({"directory": {"advertiseWebSocket": "browsers"}})",
                        "directory.advertiseWebSocket must be HOST:PORT"},
                   Case{R"({"directory": {"heartbeatMs": 1000, "expiryMs": 1000}})",
                        "directory.expiryMs must be more than directory.heartbeatMs"},
                   Case{R"({"directory": {"ttl": 1}})", "directory.ttl is not a setting of the server"}}) {
        auto bad = parseServerConfig(c.text, "t.json");
        ASSERT_FALSE(bad) << c.text;
        EXPECT_NE(bad.error().find(c.message), std::string::npos) << bad.error();
    }
    test::ServerProcess server({.args = {"--redis", "no-port"}});
    EXPECT_FALSE(server.ok());
    EXPECT_NE(server.error().find("--redis: must be HOST:PORT"), std::string::npos) << server.error();
}

TEST(PoolConfig, ANodeWhoseRedisIsDownStillServesItsOwnRooms) {
    // Nothing listens on this port: the node starts, says so, and plays alone.
    test::ServerProcess server(
        {.args = {"--redis", "127.0.0.1:" + std::to_string(test::freeLoopbackPort())}});
    ASSERT_TRUE(server.ok()) << server.error();
    Member a(server.port());
    std::optional<Member> b;
    const auto end = std::chrono::steady_clock::now() + 5s;
    while (!(b && b->client.inRoom()) && std::chrono::steady_clock::now() < end) {
        a.client.service();
        if (b) b->client.service();
        if (!b && a.client.inRoom()) b.emplace(server.port());
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_TRUE(a.client.inRoom() && b && b->client.inRoom());
    EXPECT_EQ(a.room(), b->room());
    EXPECT_NE(server.log().find("cannot reach Redis"), std::string::npos) << server.log();
}

}  // namespace
}  // namespace zt::server
