// The rules every room directory keeps, run against the in-process twin and against a real Redis that
// the test starts on a free loopback port: the same cases must pass on both.
#include "platform/wire/RoomCode.h"
#include "server/directory/MemoryDirectory.h"
#include "server/directory/RedisDirectory.h"
#include "support/RedisProcess.h"

#include <gtest/gtest.h>
#include <hiredis/hiredis.h>

#include <chrono>
#include <memory>
#include <random>
#include <set>
#include <thread>

namespace zt::net {
namespace {

constexpr double kTtl =
    1000;  // short, so that expiry tests on Redis wait little, with room for a slow machine
constexpr double kClaim = 800;
const std::string kApp = std::string("zintar") + '\0' + "1";

/// The twin keeps time by the test's clock; Redis by its own, so the test waits for real.
struct MemoryStore {
    MemoryDirectory directory;
    double now = 1000;
    void advance(double ms) { now += ms; }
};

struct RedisStore {
    test::RedisProcess redis;
    RedisDirectory directory{RedisDirectoryConfig{"127.0.0.1", redis.port(), "t:", 250, 500, 0}};
    double now = 0;
    void advance(double ms) { std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms)); }
};

template <typename Store>
class DirectoryContract : public ::testing::Test {
  protected:
    Store store;
    RoomDirectory& dir() { return store.directory; }

    static DirectoryRoom room(std::string name, uint32_t members, uint32_t max = 8, bool open = true,
                              bool visible = true, std::string app = kApp) {
        return DirectoryRoom{std::move(app), std::move(name), members, max, open, visible};
    }
    void publish(const std::string& node, std::vector<DirectoryRoom> rooms, bool full = true) {
        NodePublish p;
        p.node = node;
        p.address = node + ".test:1";
        for (const auto& r : rooms)
            p.load += r.members;
        p.rooms = std::move(rooms);
        p.full = full;
        p.ttlMs = kTtl;
        ASSERT_TRUE(dir().publish(p, store.now)) << "publish " << node;
    }
    std::string claim(const std::string& ticket, const std::string& app = kApp) {
        auto r = dir().claimRandom(app, ticket, kClaim, store.now);
        EXPECT_TRUE(r.ok()) << r.error();
        return r && r.value() ? r.value()->room + "@" + r.value()->node : "none";
    }
};

using Stores = ::testing::Types<MemoryStore, RedisStore>;
class StoreNames {
  public:
    template <typename T>
    static std::string GetName(int) {
        return std::is_same_v<T, MemoryStore> ? "memory" : "redis";
    }
};
TYPED_TEST_SUITE(DirectoryContract, Stores, StoreNames);

TYPED_TEST(DirectoryContract, RandomJoinTakesTheOldestOpenVisibleRoomWithSpaceOnAnyNode) {
    this->publish("a", {this->room("full", 8), this->room("closed", 1, 8, false),
                        this->room("hidden", 1, 8, true, false)});
    this->publish("b", {this->room("b-old", 3), this->room("b-new", 1)});
    this->publish("c", {this->room("other-app", 1, 8, true, true, "x")});
    EXPECT_EQ(this->claim("t1"), "b-old@b");
    // Rooms first listed later queue behind, whatever node lists them.
    this->publish("a", {this->room("full", 8), this->room("a-late", 0)});
    EXPECT_EQ(this->claim("t2"), "b-old@b");
    auto p = this->dir().claimRandom(kApp, "t3", kClaim, this->store.now);
    ASSERT_TRUE(p && p.value());
    EXPECT_EQ(p.value()->address, "b.test:1");
    // Another application or version never sees these rooms.
    EXPECT_EQ(this->claim("t4", "nothing"), "none");
}

TYPED_TEST(DirectoryContract, TheLastPlaceGoesToOneClaimAndTheNextClaimGetsTheNextRoom) {
    this->publish("a", {this->room("r1", 7), this->room("r2", 7)});
    EXPECT_EQ(this->claim("first"), "r1@a");
    EXPECT_EQ(this->claim("second"), "r2@a");
    EXPECT_EQ(this->claim("third"), "none");
    auto named = this->dir().claimNamed(kApp, "r1", "fourth", kClaim, this->store.now);
    ASSERT_TRUE(named);
    EXPECT_FALSE(named->placement);
    EXPECT_EQ(named->refusal, "the room is full");
    auto held = this->dir().claimHeld(kApp, "r1", "first", this->store.now);
    ASSERT_TRUE(held);
    EXPECT_TRUE(held.value());
}

TYPED_TEST(DirectoryContract, AnUnusedClaimRunsOutAndAReleasedOneLeavesTheMemberCounted) {
    this->publish("a", {this->room("r", 6)});
    EXPECT_EQ(this->claim("arrives"), "r@a");
    EXPECT_EQ(this->claim("lost"), "r@a");
    EXPECT_EQ(this->claim("more"), "none");
    // The first claimant arrives: its node lists it as a member and hands the claim back in one step.
    NodePublish arrival{"a", "a.test:1", 7, false, {this->room("r", 7)}, {}, {{kApp, "r", "arrives"}}, kTtl};
    ASSERT_TRUE(this->dir().publish(arrival, this->store.now));
    EXPECT_EQ(this->claim("still-none"), "none");
    // The other never comes: after the claim's time its place is free again.
    this->store.advance(kClaim + 100);
    this->publish("a", {this->room("r", 7)});
    EXPECT_EQ(this->claim("later"), "r@a");
}

TYPED_TEST(DirectoryContract, NamedClaimsSayWhyTheyAreRefused) {
    this->publish("a", {this->room("open", 1), this->room("shut", 1, 8, false)});
    struct Case {
        const char* room;
        const char* refusal;
    };
    for (Case c : {Case{"missing", "no such room"}, Case{"shut", "the room is closed"}}) {
        auto r = this->dir().claimNamed(kApp, c.room, "t", kClaim, this->store.now);
        ASSERT_TRUE(r) << r.error();
        EXPECT_FALSE(r->placement) << c.room;
        EXPECT_EQ(r->refusal, c.refusal) << c.room;
    }
    auto ok = this->dir().claimNamed(kApp, "open", "t", kClaim, this->store.now);
    ASSERT_TRUE(ok && ok->placement);
    EXPECT_EQ(ok->placement->node, "a");
}

TYPED_TEST(DirectoryContract, ANodeThatStopsPublishingLeavesWithItsRooms) {
    this->publish("a", {this->room("a1", 1), this->room("a2", 2)});
    this->publish("b", {this->room("b1", 5)});
    auto counts = this->dir().counts(this->store.now);
    ASSERT_TRUE(counts);
    EXPECT_EQ(counts->nodes, 2u);
    EXPECT_EQ(counts->rooms, 3u);
    EXPECT_EQ(this->claim("t1"), "a1@a");
    // b keeps its heartbeat; a falls silent.
    this->store.advance(kTtl * 0.55);
    this->publish("b", {this->room("b1", 5)});
    this->store.advance(kTtl * 0.55);
    counts = this->dir().counts(this->store.now);
    ASSERT_TRUE(counts);
    EXPECT_EQ(counts->nodes, 1u);
    EXPECT_EQ(counts->rooms, 1u);
    EXPECT_EQ(this->claim("t2"), "b1@b");
    auto least = this->dir().leastLoaded(this->store.now);
    ASSERT_TRUE(least && least.value());
    EXPECT_EQ(least.value()->node, "b");
}

TYPED_TEST(DirectoryContract, CreationsGoToTheLeastLoadedNodeAndABurstSpreads) {
    this->publish("a", {this->room("a1", 4)});
    this->publish("b", {this->room("b1", 2)});
    this->publish("c", {});
    std::string order;
    for (int i = 0; i < 6; ++i) {
        auto n = this->dir().leastLoaded(this->store.now);
        ASSERT_TRUE(n && n.value());
        order += n.value()->node;
    }
    // c (0), c (1), then b and c tie at 2 (smaller id first) ...
    EXPECT_EQ(order, "ccbcbc");
}

TYPED_TEST(DirectoryContract, AFullPublishReplacesTheNodesRoomsAndWithdrawTakesThemAll) {
    this->publish("a", {this->room("gone", 1), this->room("kept", 2)});
    this->publish("a", {this->room("kept", 2)});
    auto gone = this->dir().claimNamed(kApp, "gone", "t", kClaim, this->store.now);
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->refusal, "no such room");
    // A partial publish touches only what it names.
    NodePublish partial{"a", "a.test:1", 3, false, {this->room("new", 1)}, {}, {}, kTtl};
    ASSERT_TRUE(this->dir().publish(partial, this->store.now));
    EXPECT_EQ(this->dir().counts(this->store.now)->rooms, 2u);
    ASSERT_TRUE(this->dir().withdraw("a", this->store.now));
    auto counts = this->dir().counts(this->store.now);
    ASSERT_TRUE(counts);
    EXPECT_EQ(counts->nodes, 0u);
    EXPECT_EQ(counts->rooms, 0u);
    EXPECT_EQ(this->claim("t"), "none");
}

TYPED_TEST(DirectoryContract, WebSocketMembersGoOnlyToNodesThatListAWebSocketAddress) {
    // Node a takes no WebSocket members and lists more rooms, older ones, than one batch of the index.
    std::vector<DirectoryRoom> datagramOnly;
    for (int i = 0; i < 20; ++i)
        datagramOnly.push_back(this->room("a" + std::to_string(i), 0));
    this->publish("a", datagramOnly);
    NodePublish b{"b", "b.test:1", 5, true, {this->room("b0", 5)}, {}, {}, kTtl, "b.test:2"};
    ASSERT_TRUE(this->dir().publish(b, this->store.now));

    auto ws = this->dir().claimRandom(kApp, "w1", kClaim, this->store.now, Carrier::webSocket);
    ASSERT_TRUE(ws && ws.value()) << ws.error();
    EXPECT_EQ(ws.value()->room + "@" + ws.value()->node, "b0@b");
    EXPECT_EQ(ws.value()->address, "b.test:1");
    EXPECT_EQ(ws.value()->webSocketAddress, "b.test:2");
    // Passing over a's rooms left them listed for everyone else.
    auto udp = this->dir().claimRandom(kApp, "d1", kClaim, this->store.now);
    ASSERT_TRUE(udp && udp.value());
    EXPECT_EQ(udp.value()->room, "a0");
    EXPECT_EQ(udp.value()->webSocketAddress, "");

    auto named = this->dir().claimNamed(kApp, "a3", "w2", kClaim, this->store.now, Carrier::webSocket);
    ASSERT_TRUE(named);
    EXPECT_FALSE(named->placement);
    EXPECT_EQ(named->refusal, "the room's node takes no WebSocket members");
    named = this->dir().claimNamed(kApp, "b0", "w3", kClaim, this->store.now, Carrier::webSocket);
    ASSERT_TRUE(named && named->placement);
    EXPECT_EQ(named->placement->webSocketAddress, "b.test:2");

    // a is the least loaded, but not for a WebSocket member; with no such node there is no choice.
    auto least = this->dir().leastLoaded(this->store.now);
    ASSERT_TRUE(least && least.value());
    EXPECT_EQ(least.value()->node, "a");
    least = this->dir().leastLoaded(this->store.now, Carrier::webSocket);
    ASSERT_TRUE(least && least.value());
    EXPECT_EQ(least.value()->node + " " + least.value()->webSocketAddress, "b b.test:2");
    ASSERT_TRUE(this->dir().withdraw("b", this->store.now));
    least = this->dir().leastLoaded(this->store.now, Carrier::webSocket);
    ASSERT_TRUE(least);
    EXPECT_FALSE(least.value());
    EXPECT_EQ(this->claim("w4"), "a0@a") << "datagram members still find a's rooms";
    auto none = this->dir().claimRandom(kApp, "w5", kClaim, this->store.now, Carrier::webSocket);
    ASSERT_TRUE(none);
    EXPECT_FALSE(none.value());
}

TYPED_TEST(DirectoryContract, AJoinOrCreateBurstFillsOneHeldRoomAfterAnother) {
    this->publish("a", {this->room("a1", 8)});  // full
    this->publish("b", {this->room("b1", 2)});
    this->publish("c", {this->room("c1", 8)});
    // b1's six places go first; then a new room is held on the least-loaded node, and the next seven are
    // placed in it before its node has even published it.
    std::vector<std::string> got;
    for (int i = 0; i < 6 + 8 + 1; ++i) {
        const std::string name = "new" + std::to_string(i);
        auto r =
            this->dir().claimRandomOrHold(kApp, name, 8, "t" + std::to_string(i), kClaim, this->store.now);
        ASSERT_TRUE(r && r.value()) << (r ? "no placement" : r.error());
        got.push_back(r.value()->room + "@" + r.value()->node + (r.value()->held ? "+" : ""));
    }
    std::vector<std::string> expected(6, "b1@b");
    expected.push_back("new6@b+");  // b: 2 members, against 8 on a and c
    for (int i = 0; i < 7; ++i)
        expected.push_back("new6@b");
    expected.push_back("new14@b+");  // b counts 3 with the room just held there, still the fewest
    EXPECT_EQ(got, expected);
    // Its node's heartbeat before it publishes the room does not take the held room away ...
    this->publish("b", {this->room("b1", 2)});
    auto named = this->dir().claimNamed(kApp, "new14", "late", kClaim, this->store.now);
    ASSERT_TRUE(named);
    EXPECT_TRUE(named->placement) << named->refusal;
    // ... but unpublished, it goes with its claims.
    this->store.advance(kClaim + 100);
    this->publish("a", {this->room("a1", 8)});
    named = this->dir().claimNamed(kApp, "new14", "later", kClaim, this->store.now);
    ASSERT_TRUE(named);
    EXPECT_EQ(named->refusal, "no such room");
}

TYPED_TEST(DirectoryContract, ANameIsThePoolsAndHeldForOneNode) {
    this->publish("a", {this->room("arena", 3)});
    this->publish("b", {});
    auto taken =
        this->dir().holdNamed(kApp, "arena", "b", 8, "t1", kClaim, this->store.now, Carrier::datagram, false);
    ASSERT_TRUE(taken) << taken.error();
    EXPECT_FALSE(taken->placement);
    EXPECT_EQ(taken->refusal, kNameTaken);
    // Join-or-create by name: into the room where it stands.
    auto joined =
        this->dir().holdNamed(kApp, "arena", "b", 8, "t2", kClaim, this->store.now, Carrier::datagram, true);
    ASSERT_TRUE(joined && joined->placement);
    EXPECT_EQ(joined->placement->node + (joined->placement->held ? "+" : ""), "a");
    // A free name is held for the node that makes the room; a second hold of it is refused.
    auto held =
        this->dir().holdNamed(kApp, "duel", "b", 2, "t3", kClaim, this->store.now, Carrier::datagram, false);
    ASSERT_TRUE(held && held->placement);
    EXPECT_EQ(held->placement->node + (held->placement->held ? "+" : ""), "b+");
    auto again =
        this->dir().holdNamed(kApp, "duel", "a", 2, "t4", kClaim, this->store.now, Carrier::datagram, false);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->refusal, kNameTaken);
    // The maker arrives: b lists the room with its member and hands the claim back.
    NodePublish made{"b", "b.test:1", 1, false, {this->room("duel", 1, 2)}, {}, {{kApp, "duel", "t3"}}, kTtl};
    ASSERT_TRUE(this->dir().publish(made, this->store.now));
    auto second = this->dir().claimNamed(kApp, "duel", "t5", kClaim, this->store.now);
    ASSERT_TRUE(second && second->placement) << second->refusal;
    auto third = this->dir().claimNamed(kApp, "duel", "t6", kClaim, this->store.now);
    ASSERT_TRUE(third);
    EXPECT_EQ(third->refusal, "the room is full");
    auto nowhere = this->dir().holdNamed(kApp, "solo", "gone", 8, "t7", kClaim, this->store.now,
                                         Carrier::datagram, false);
    ASSERT_TRUE(nowhere);
    EXPECT_EQ(nowhere->refusal, kNodeNotListed);
}

// ---- Redis only: what the twin has no counterpart for ----

TEST(RedisDirectoryTest, AnUnreachableRedisFailsFastAndARestartedOneIsWholeAfterTheNextPublish) {
    test::RedisProcess redis;
    // A long pause between reconnection attempts: after a failure nothing is tried until it is over.
    RedisDirectory patient(RedisDirectoryConfig{"127.0.0.1", redis.port(), "t:", 250, 500, 600000});
    RedisDirectory eager(RedisDirectoryConfig{"127.0.0.1", redis.port(), "t:", 250, 500, 0});
    NodePublish p{"a", "a.test:1", 1, true, {DirectoryRoom{kApp, "r", 1, 8, true, true}}, {}, {}, 5000};
    ASSERT_TRUE(patient.publish(p, 0));
    ASSERT_TRUE(eager.counts(0));

    redis.stop();
    auto down = patient.claimRandom(kApp, "t", 1000, 0);
    ASSERT_FALSE(down);
    EXPECT_NE(down.error().find("Redis"), std::string::npos) << down.error();
    ASSERT_FALSE(eager.counts(0));

    ASSERT_TRUE(redis.start());
    EXPECT_FALSE(patient.counts(0)) << "no new connection within the pause";
    // Empty after the restart, scripts forgotten: the next heartbeat brings it all back.
    ASSERT_TRUE(eager.publish(p, 0));
    auto back = eager.claimRandom(kApp, "t", 1000, 0);
    ASSERT_TRUE(back && back.value()) << back.error();
    EXPECT_EQ(back.value()->room, "r");
}

TEST(RedisDirectoryTest, NamesWithSeparatorsAndBinaryBytesStayApart) {
    test::RedisProcess redis;
    RedisDirectory dir(RedisDirectoryConfig{"127.0.0.1", redis.port(), "t:", 250, 500, 0});
    // ("ab", "c") and ("a", "bc") must be different rooms, whatever the bytes.
    NodePublish p{"n",
                  "n.test:1",
                  0,
                  true,
                  {DirectoryRoom{"ab", "c:\x01", 8, 8, true, true},
                   DirectoryRoom{"a", std::string("bc:\x01", 4), 0, 8, true, true}},
                  {},
                  {},
                  5000};
    ASSERT_TRUE(dir.publish(p, 0));
    auto a = dir.claimRandom("a", "t", 1000, 0);
    ASSERT_TRUE(a && a.value());
    EXPECT_EQ(a.value()->room, std::string("bc:\x01", 4));
    auto ab = dir.claimRandom("ab", "t", 1000, 0);
    ASSERT_TRUE(ab);
    EXPECT_FALSE(ab.value());
}

TYPED_TEST(DirectoryContract, APrivateRoomsCodeIsThePoolsWhileTheRoomLives) {
    auto& dir = this->dir();
    const double now = this->store.now;
    ASSERT_TRUE(dir.claimCode("ABCDEF", kApp, kClaim, now).value());
    EXPECT_FALSE(dir.claimCode("ABCDEF", kApp, kClaim, now).value()) << "claimed already";
    // Until the room is published with it, a join by the code finds nothing to join.
    EXPECT_EQ(dir.claimByCode(kApp, "ABCDEF", "t0", kClaim, now).value().refusal, kNoSuchCode);

    DirectoryRoom hidden = this->room("secret", 1, 8, true, false);
    hidden.code = "ABCDEF";
    this->publish("a", {hidden});
    this->publish("b", {this->room("open", 1)});
    auto joined = dir.claimByCode(kApp, "ABCDEF", "t1", kClaim, this->store.now);
    ASSERT_TRUE(joined && joined->placement) << (joined ? joined->refusal : joined.error());
    EXPECT_EQ(joined->placement->room, "secret");
    EXPECT_EQ(joined->placement->node, "a");
    EXPECT_EQ(joined->placement->address, "a.test:1");
    EXPECT_EQ(this->claim("t2"), "open@b") << "random joins never fill a private room";
    EXPECT_EQ(dir.claimByCode("other-app", "ABCDEF", "t3", kClaim, this->store.now).value().refusal,
              kNoSuchCode);
    EXPECT_EQ(dir.claimByCode(kApp, "GHJKLM", "t3", kClaim, this->store.now).value().refusal, kNoSuchCode);

    // The claim outlives its own time with the room, and leaves when the room does.
    this->store.advance(kClaim + 100);
    this->publish("a", {hidden});
    EXPECT_FALSE(dir.claimCode("ABCDEF", kApp, kClaim, this->store.now).value());
    hidden.members = 8;
    this->publish("a", {hidden});
    EXPECT_EQ(dir.claimByCode(kApp, "ABCDEF", "t4", kClaim, this->store.now).value().refusal,
              "the room is full");
    this->publish("a", {});
    EXPECT_EQ(dir.claimByCode(kApp, "ABCDEF", "t5", kClaim, this->store.now).value().refusal, kNoSuchCode);
    EXPECT_TRUE(dir.claimCode("ABCDEF", kApp, kClaim, this->store.now).value());
}

TYPED_TEST(DirectoryContract, TenThousandCreationsGetTenThousandCodes) {
    // Codes drawn from a space barely larger than the rooms, so that most draws collide and only the
    // store's atomic claim keeps the codes apart.
    auto& dir = this->dir();
    std::mt19937 rng(30);
    std::set<std::string> held;
    int draws = 0;
    constexpr double kLong = 600000;
    for (int rooms = 0; rooms < 10000; ++rooms) {
        for (;;) {
            ++draws;
            const std::string code = room_code::fromBits(rng() % 12000);
            auto claimed = dir.claimCode(code, kApp, kLong, this->store.now);
            ASSERT_TRUE(claimed) << claimed.error();
            if (!claimed.value()) continue;
            ASSERT_TRUE(held.insert(code).second) << code << " claimed twice";
            break;
        }
    }
    EXPECT_EQ(held.size(), 10000u);
    EXPECT_GT(draws, 15000) << "the draws were meant to collide";
}

TEST(RedisDirectoryTest, ANodeRecordWithoutAWebSocketFieldTakesOnlyDatagramMembers) {
    // Nodes of an older build list no WebSocket address at all; their rooms stay usable over UDP.
    test::RedisProcess redis;
    RedisDirectory dir(RedisDirectoryConfig{"127.0.0.1", redis.port(), "t:", 250, 500, 0});
    NodePublish p{"a", "a.test:1", 1,    true,      {DirectoryRoom{kApp, "r", 1, 8, true, true}},
                  {},  {},         5000, "a.test:2"};
    ASSERT_TRUE(dir.publish(p, 0));
    redisContext* raw = redisConnect("127.0.0.1", redis.port());
    ASSERT_TRUE(raw && !raw->err);
    auto* reply = static_cast<redisReply*>(redisCommand(raw, "HDEL t:node:a ws"));
    ASSERT_TRUE(reply && reply->type == REDIS_REPLY_INTEGER && reply->integer == 1);
    freeReplyObject(reply);
    redisFree(raw);

    auto ws = dir.claimRandom(kApp, "w", 1000, 0, Carrier::webSocket);
    ASSERT_TRUE(ws) << ws.error();
    EXPECT_FALSE(ws.value());
    auto least = dir.leastLoaded(0, Carrier::webSocket);
    ASSERT_TRUE(least) << least.error();
    EXPECT_FALSE(least.value());
    auto udp = dir.claimRandom(kApp, "d", 1000, 0);
    ASSERT_TRUE(udp && udp.value()) << udp.error();
    EXPECT_EQ(udp.value()->address, "a.test:1");
    EXPECT_EQ(udp.value()->webSocketAddress, "");
}

}  // namespace
}  // namespace zt::net
