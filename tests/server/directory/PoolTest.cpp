// Three room-core nodes sharing one directory (the in-process twin), with real clients that start at
// one node and follow redirects: the placement rules end to end, on a virtual clock.
#include "platform/net/NetClient.h"
#include "platform/net/NetTestSupport.h"
#include "platform/wire/HostPort.h"
#include "server/directory/DirectoryNode.h"
#include "server/directory/MemoryDirectory.h"
#include "server/hub/MemoryHub.h"

#include <gtest/gtest.h>

#include <map>

namespace zt::net {
namespace {

/// Routes a client to the hub whose port its settings name, as a network would route by address.
class PoolTransport final : public NetTransport {
  public:
    explicit PoolTransport(std::map<uint16_t, MemoryHub*>& hubs) : _hubs(hubs) {}
    void open(const NetSettings& settings) override {
        close();
        auto it = _hubs.find(settings.port);
        _inner = it == _hubs.end() ? nullptr : it->second->makeTransport();
        _failed = !_inner;
        if (_inner) _inner->open(settings);
    }
    void close() override {
        if (_inner) _inner->close();
        _inner.reset();
        _failed = false;
    }
    bool send(const Request& request) override { return _inner && _inner->send(request); }
    void poll(std::vector<TransportEvent>& out) override {
        if (_failed) {
            out.push_back(
                TransportEvent{TransportEvent::Kind::disconnected, {}, DisconnectCause::connectFailed});
            _failed = false;
        }
        if (_inner) _inner->poll(out);
    }

  private:
    std::map<uint16_t, MemoryHub*>& _hubs;
    std::unique_ptr<NetTransport> _inner;
    bool _failed = false;
};

/// Plays a lobby: connect, join at random, create a room of 8 when none is open.
struct Player : test::Recorder {
    std::unique_ptr<NetClient> client;
    void onJoinRandomFailed(const std::string& reason) override {
        test::Recorder::onJoinRandomFailed(reason);
        RoomOptions options;
        options.maxMembers = 8;
        client->createRoom({}, options);
    }
};

class Pool : public ::testing::Test {
  protected:
    static constexpr int kNodes = 3;
    static constexpr uint16_t kBasePort = 27100;

    MemoryDirectory directory;
    double now = 0;
    std::vector<std::unique_ptr<DirectoryNode>> nodes;
    std::vector<std::unique_ptr<MemoryHub>> hubs;
    std::map<uint16_t, MemoryHub*> byPort;
    std::vector<std::unique_ptr<Player>> players;
    zt::test::LogCapture quiet;

    void SetUp() override {
        for (int i = 0; i < kNodes; ++i) {
            const std::string address = formatHostPort("127.0.0.1", static_cast<uint16_t>(kBasePort + i));
            DirectoryNodeConfig config{
                address, address, 1000, 3000, 10000, uint64_t(i + 1)};
            nodes.push_back(std::make_unique<DirectoryNode>(directory, config));
            RoomCoreConfig core;
            core.seed = 100 + i;
            core.placement = nodes.back().get();
            hubs.push_back(std::make_unique<MemoryHub>(core));
            byPort[static_cast<uint16_t>(kBasePort + i)] = hubs.back().get();
        }
        step(0);
    }

    void step(double ms) {
        now += ms;
        for (auto& hub : hubs)
            hub->advance(ms);
        for (auto& node : nodes)
            node->tick(now);
        for (auto& p : players)
            p->client->service();
        for (auto& hub : hubs)
            hub->pump();
    }
    void run(double ms) {
        for (double t = 0; t < ms; t += 10)
            step(10);
    }

    /// A player connected to node `front`.
    Player& connect(int front) {
        auto p = std::make_unique<Player>();
        p->client =
            std::make_unique<NetClient>(std::make_unique<PoolTransport>(byPort), [this] { return now; });
        p->client->gameVersion("1");
        p->client->addListener(*p);
        NetSettings settings;
        settings.port = static_cast<uint16_t>(kBasePort + front);
        p->client->connect(settings);
        players.push_back(std::move(p));
        run(50);
        EXPECT_TRUE(players.back()->client->connected());
        return *players.back();
    }

    /// The node whose room core hosts the room `client` is in; -1 when none.
    int hostOf(const NetClient& client) const {
        if (!client.room()) return -1;
        for (int i = 0; i < kNodes; ++i) {
            for (const auto& room : hubs[i]->core().rooms()) {
                if (room.name == client.room()->name) return i;
            }
        }
        return -1;
    }

    /// Members of each node's rooms, as its own room core counts them.
    std::vector<std::vector<std::size_t>> roomSizes() const {
        std::vector<std::vector<std::size_t>> out;
        for (const auto& hub : hubs) {
            out.emplace_back();
            for (const auto& room : hub->core().rooms())
                out.back().push_back(room.actors.size());
        }
        return out;
    }
};

TEST_F(Pool, PlayersAtOneFrontDoorFillRoomsOfEightSpreadOverTheNodes) {
    for (int i = 0; i < 24; ++i) {
        Player& p = connect(0);
        p.client->joinRandomRoom();
        run(100);
        ASSERT_TRUE(p.client->inRoom()) << "player " << i << ": " << ::testing::PrintToString(p.lines);
    }
    // Each room is created on the node with the fewest members, so the three rooms land on three nodes.
    EXPECT_EQ(roomSizes(), (std::vector<std::vector<std::size_t>>{{8}, {8}, {8}}));
    // Every player is connected to the node that hosts its room, and the game saw nothing of the hops.
    for (auto& p : players) {
        const std::string& room = p->client->room()->name;
        const auto at = parseHostPort(p->client->nodeAddress());
        ASSERT_TRUE(at);
        const auto rooms = byPort.at(at->port)->core().rooms();
        EXPECT_TRUE(std::any_of(rooms.begin(), rooms.end(), [&](const auto& r) { return r.name == room; }));
        EXPECT_EQ(std::count(p->lines.begin(), p->lines.end(), "connected"), 1);
        EXPECT_EQ(std::count(p->lines.begin(), p->lines.end(), "joined"), 1);
    }
    run(1100);  // a heartbeat
    EXPECT_EQ(nodes[0]->figures().nodesSeen, 3u);
    EXPECT_EQ(nodes[0]->figures().roomsListed, 3u);
    EXPECT_GT(nodes[0]->figures().redirects, 0u);
}

TEST_F(Pool, TwoPlayersRacingForTheLastPlaceGetOneAndTheOtherTheNextRoom) {
    for (int i = 0; i < 7; ++i) {
        connect(1).client->joinRandomRoom();
        run(100);
    }
    const int host = hostOf(*players.front()->client);
    ASSERT_GE(host, 0);
    ASSERT_EQ(roomSizes()[host], std::vector<std::size_t>{7});
    // Two front doors ask for a random room in the same instant.
    Player& a = connect(0);
    Player& b = connect(2);
    a.client->joinRandomRoom();
    b.client->joinRandomRoom();
    run(300);
    ASSERT_TRUE(a.client->inRoom() && b.client->inRoom());
    EXPECT_NE(a.client->room()->name, b.client->room()->name);
    std::size_t total = 0;
    for (const auto& node : roomSizes()) {
        for (std::size_t size : node) {
            EXPECT_LE(size, 8u);
            total += size;
        }
    }
    EXPECT_EQ(total, 9u);
    EXPECT_EQ(roomSizes()[host], std::vector<std::size_t>{8});
}

TEST_F(Pool, PlayersPressingPlayAtOnceAtEveryFrontDoorFillRoomsOfEight) {
    for (int i = 0; i < 24; ++i)
        connect(i % kNodes);
    for (auto& p : players)
        p->client->joinOrCreateRoom(RoomOptions{8});
    run(300);
    std::map<std::string, int> members;
    for (auto& p : players) {
        ASSERT_TRUE(p->client->inRoom()) << ::testing::PrintToString(p->lines);
        ++members[p->client->room()->name];
        EXPECT_EQ(std::count(p->lines.begin(), p->lines.end(), "joined"), 1);
    }
    EXPECT_EQ(members.size(), 3u);
    for (const auto& [room, n] : members)
        EXPECT_EQ(n, 8) << room;
    std::size_t rooms = 0;
    for (const auto& node : roomSizes())
        rooms += node.size();
    EXPECT_EQ(rooms, 3u) << "no room was made twice";
}

TEST_F(Pool, ARoomNameIsThePoolsSoAJoinByNameFindsTheOneRoom) {
    Player& maker = connect(0);
    maker.client->createRoom("arena", RoomOptions{8});
    run(100);
    ASSERT_TRUE(maker.client->inRoom()) << ::testing::PrintToString(maker.lines);
    const int host = hostOf(*maker.client);
    // Made again at another node: refused, as the pool holds the name.
    Player& copycat = connect((host + 1) % kNodes);
    copycat.client->createRoom("arena", RoomOptions{8});
    run(100);
    EXPECT_FALSE(copycat.client->inRoom());
    EXPECT_EQ(copycat.lines.back(), "create failed: a room of that name exists");
    // Joins by name from every front door reach the one room, and so does a join-or-create by name.
    for (int front = 0; front < kNodes; ++front) {
        Player& p = connect(front);
        if (front == 1) {
            p.client->joinOrCreateRoom(RoomOptions{8}, "arena");
        } else {
            p.client->joinRoom("arena");
        }
        run(100);
        ASSERT_TRUE(p.client->inRoom()) << ::testing::PrintToString(p.lines);
        EXPECT_EQ(p.client->room()->name, "arena");
        EXPECT_EQ(hostOf(*p.client), host);
    }
    EXPECT_EQ(maker.client->members().size(), 4u);
    // A new name by join-or-create: made once, wherever the players came in.
    Player& first = connect(2);
    Player& second = connect(0);
    first.client->joinOrCreateRoom(RoomOptions{8}, "duel");
    second.client->joinOrCreateRoom(RoomOptions{8}, "duel");
    run(200);
    ASSERT_TRUE(first.client->inRoom() && second.client->inRoom());
    EXPECT_EQ(hostOf(*first.client), hostOf(*second.client));
    EXPECT_EQ(first.client->members().size(), 2u);
}

TEST_F(Pool, WithoutTheDirectoryEachNodeGoesOnAlone) {
    Player& first = connect(0);
    first.client->joinRandomRoom();
    run(100);
    ASSERT_TRUE(first.client->inRoom());
    directory.unreachable(true);
    // A new player at another node cannot be sent to the room on node 0: it gets a room of its own node.
    Player& second = connect(2);
    second.client->joinRandomRoom();
    run(100);
    ASSERT_TRUE(second.client->inRoom()) << ::testing::PrintToString(second.lines);
    EXPECT_EQ(second.client->nodeAddress(), "127.0.0.1:27102");
    // One at node 0 still joins the room there.
    Player& third = connect(0);
    third.client->joinRandomRoom();
    run(100);
    ASSERT_TRUE(third.client->inRoom());
    EXPECT_EQ(third.client->room()->name, first.client->room()->name);
    EXPECT_FALSE(nodes[0]->figures().reachable);
    // Back again: the next heartbeat lists every room, and a random join from node 2 finds the oldest.
    directory.unreachable(false);
    run(1100);
    EXPECT_EQ(nodes[2]->figures().roomsListed, 2u);  // the last to publish counts everyone
    Player& fourth = connect(2);
    fourth.client->joinRandomRoom();
    run(100);
    ASSERT_TRUE(fourth.client->inRoom());
    EXPECT_EQ(fourth.client->room()->name, first.client->room()->name);
}

TEST_F(Pool, ARedirectToANodeThatIsGoneEndsTheConnectionAsAnyLostServerWould) {
    Player& first = connect(1);
    first.client->joinRandomRoom();
    run(100);
    const int host = hostOf(*first.client);
    ASSERT_GE(host, 0);
    byPort.erase(static_cast<uint16_t>(kBasePort + host));  // unreachable, but still listed
    Player& p = connect((host + 1) % kNodes);
    p.client->joinRandomRoom();
    run(100);
    EXPECT_FALSE(p.client->inRoom());
    EXPECT_EQ(p.lines.back(), "disconnected connectFailed");
}

}  // namespace
}  // namespace zt::net
