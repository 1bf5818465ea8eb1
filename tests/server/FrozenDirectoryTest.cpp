// A Redis that hangs (SIGSTOP: its port still takes connections, nothing answers) under a pool of two
// zintar-server nodes, all started here on loopback: the match running on one node goes on at its
// pace, a member pressing Play still gets a room, a join by name of a room on the other node is refused
// with the cause, and the directory is whole again once Redis goes on.
#include "platform/net/NetClient.h"
#include "platform/net/native/EnetTransport.h"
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
using Clock = std::chrono::steady_clock;

/// A member that presses Play (or joins `room` by name) as soon as it is connected and streams one
/// fighter; it notes when each other member's records arrive.
class Member final : public net::NetListener, public net::NetObserver {
  public:
    Member(uint16_t frontDoor, std::string room = {}) : client(std::make_unique<net::EnetTransport>()) {
        _room = std::move(room);
        client.gameVersion("1");
        client.addListener(*this);
        net::NetSettings settings;
        settings.port = frontDoor;
        settings.connectTimeoutMs = 3000;
        settings.timeoutMs = 3000;
        client.connect(settings);
    }

    net::NetClient client;
    std::string failure;
    /// Per sending actor: when its latest record came, and the longest wait between two of them since
    /// `watching` was set.
    std::map<int32_t, Clock::time_point> lastHeard;
    std::map<int32_t, Clock::duration> longestGap;
    bool watching = false;

    void onConnectedToMaster() override {
        if (!_room.empty()) {
            client.joinRoom(_room);
            return;
        }
        net::RoomOptions options;
        options.maxMembers = 8;
        client.joinOrCreateRoom(options);
    }
    void onJoinRoomFailed(const std::string& why) override { failure = why; }
    void onJoinOrCreateFailed(const std::string& why) override { failure = why; }
    void onJoinedRoom() override {
        _own.addObserver(*this);
        client.allocateViewId(_own);
        for (const net::NetMember& m : client.members())
            if (!m.isLocal) watch(m.actorNumber);
    }
    void onMemberEntered(const net::NetMember& m) override { watch(m.actorNumber); }

    void writeStream(net::NetStreamWriter& w) override { w.write(net::Value(++_sent)); }
    void readStream(net::NetStreamReader& r, const net::NetStreamInfo& info) override {
        if (!r.read<int32_t>()) return;
        const auto now = Clock::now();
        auto [last, first] = lastHeard.try_emplace(info.senderActor, now);
        if (!first && watching)
            longestGap[info.senderActor] = std::max(longestGap[info.senderActor], now - last->second);
        last->second = now;
    }
    std::string room() const { return client.room() ? client.room()->name : ""; }

  private:
    void watch(int32_t actor) {
        auto view = std::make_unique<net::NetView>();
        view->addObserver(*this);
        view->viewId(actor * net::kViewIdsPerActor + 1);
        client.registerView(*view);
        _copies.push_back(std::move(view));
    }
    std::string _room;
    net::NetView _own;
    std::vector<std::unique_ptr<net::NetView>> _copies;
    int32_t _sent = 0;
};

class FrozenDirectory : public ::testing::Test {
  protected:
    test::RedisProcess redis;
    std::vector<std::unique_ptr<test::ServerProcess>> nodes;
    std::vector<std::unique_ptr<Member>> members;
    net::RedisDirectory view{net::RedisDirectoryConfig{"127.0.0.1", redis.port(), "zintar:", 250, 500, 100}};

    void SetUp() override {
        const std::string config = R"({"timeoutMs": 3000, "log": {"statsIntervalSeconds": 1}, "directory": )"
                                   R"({"redis": "127.0.0.1:)" +
                                   std::to_string(redis.port()) +
                                   R"(", "heartbeatMs": 200, "expiryMs": 1500}})";
        for (int i = 0; i < 2; ++i) {
            nodes.push_back(
                std::make_unique<test::ServerProcess>(test::ServerProcess::Options{.config = config}));
            ASSERT_TRUE(nodes.back()->ok()) << nodes.back()->error();
        }
        ASSERT_TRUE(waitFor([&] { return nodesListed() == 2; }, 3s)) << "nodes never listed";
    }
    void TearDown() override { redis.freeze(false); }

    uint32_t nodesListed() {
        auto c = view.counts(0);
        return c ? c->nodes : 0;
    }
    template <typename F>
    bool waitFor(F done, Clock::duration limit) {
        const auto end = Clock::now() + limit;
        while (Clock::now() < end) {
            for (auto& m : members)
                m->client.service();
            if (done()) return true;
            std::this_thread::sleep_for(2ms);
        }
        return done();
    }
    Member& add(int front, std::string room = {}) {
        members.push_back(std::make_unique<Member>(nodes[front]->port(), std::move(room)));
        return *members.back();
    }
    /// The node (0 or 1) a member ended up on.
    int nodeOf(const Member& m) const {
        return m.client.nodeAddress().ends_with(":" + std::to_string(nodes[0]->port())) ? 0 : 1;
    }
};

TEST_F(FrozenDirectory, AMatchGoesOnWhileRedisHangsAndTheDirectoryHealsWhenItGoesOn) {
    for (int i = 0; i < 4; ++i)
        add(0);
    ASSERT_TRUE(waitFor(
        [&] {
            for (auto& m : members)
                if (!m->client.inRoom() || m->lastHeard.size() < 3) return false;
            return true;
        },
        5s))
        << "the match never started";
    const std::string room = members.front()->room();
    const int host = nodeOf(*members.front());
    const int other = 1 - host;

    redis.freeze(true);
    for (auto& m : members)
        m->watching = true;
    // While it hangs: Play at the other node still finds a room (there, decided by that node alone), and
    // a join by name of the match's room, which the other node cannot find without the directory, is
    // refused with the cause.
    Member& player = add(other);
    Member& byName = add(other, room);
    ASSERT_TRUE(waitFor([&] { return player.client.inRoom() && !byName.failure.empty(); }, 5s))
        << nodes[other]->log();
    EXPECT_EQ(byName.failure, std::string(net::kDirectoryUnreachable));
    EXPECT_EQ(nodeOf(player), other);
    // Three seconds of the hang in all, the heartbeats and both questions against it.
    waitFor([] { return false; }, 3s);
    for (std::size_t i = 0; i < 4; ++i) {
        for (auto [actor, gap] : members[i]->longestGap) {
            // A turn that waited on Redis would have held every record for its 500 ms time-out.
            const double ms = std::chrono::duration<double, std::milli>(gap).count();
            EXPECT_LT(ms, 400) << "member " << i << " waited that long for actor " << actor;
        }
        EXPECT_EQ(members[i]->lastHeard.size(), 3u) << "member " << i;
    }
    EXPECT_NE(nodes[other]->log().find("no answer within 500 ms"), std::string::npos) << nodes[other]->log();

    redis.freeze(false);
    for (int i : {0, 1})
        EXPECT_TRUE(waitFor(
            [&] { return nodes[i]->log().find("room directory: reachable again") != std::string::npos; }, 5s))
            << nodes[i]->log();
    // Healed: the room is found from the other node again and its joiner sent there.
    Member& late = add(other, room);
    ASSERT_TRUE(waitFor([&] { return late.client.inRoom() || !late.failure.empty(); }, 5s));
    EXPECT_EQ(late.room(), room) << late.failure;
    EXPECT_EQ(nodeOf(late), host);
}

}  // namespace
}  // namespace zt::server
