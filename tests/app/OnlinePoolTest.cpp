// One match over a pool of two server nodes sharing a Redis directory: two headless game clients that
// know different nodes meet in one room, and each reports the node that hosts it; a member over
// WebSocket is sent to the other node's WebSocket listener, not its UDP port.
#include <gtest/gtest.h>

#include <chrono>

#include "support/ClientProcess.h"
#include "support/RedisProcess.h"
#include "support/ServerProcess.h"

namespace zt {
namespace {

using namespace std::chrono_literals;

/// A node of a pool at this Redis (named `node`, when given) that writes its figures every second.
test::ServerProcess::Options poolNode(const test::RedisProcess& redis, const std::string& node = "") {
    return {.config = R"({"log": {"statsIntervalSeconds": 1}, "directory": {"redis": "127.0.0.1:)" +
                      std::to_string(redis.port()) + (node.empty() ? "" : R"(", "node": ")" + node) +
                      R"(", "heartbeatMs": 200, "expiryMs": 1000}})"};
}

/// Waits until `node` says, in its figures, that the directory lists what it needs to place a member:
/// both nodes, and `rooms` rooms.
void expectListed(test::ServerProcess& node, int rooms) {
    ASSERT_TRUE(
        node.waitForLog("directory reachable=1 nodesSeen=2 roomsListed=" + std::to_string(rooms), 10s))
        << node.log();
}

/// Waits until `member` is in the match of the room it made.
void expectInTheMatch(test::ClientProcess& member) {
    ASSERT_TRUE(member.waitForMatch()) << "not in a match; log:\n" << member.log();
}

TEST(OnlinePool, MembersAtDifferentNodesMeetInOneRoomOnTheNodeThatHostsIt) {
    test::RedisProcess redis;
    test::ServerProcess a(poolNode(redis)), b(poolNode(redis));
    ASSERT_TRUE(a.ok() && b.ok()) << a.error() << b.error();
    expectListed(b, 0);
    test::ClientProcess ann(test::autopilotMember("127.0.0.1:" + std::to_string(a.port()), "Ann", 40, 10, 1));
    expectInTheMatch(ann);
    expectListed(b, 1);  // Bob asks node b, which must know of Ann's room to send him there
    test::ClientProcess bob(test::autopilotMember("127.0.0.1:" + std::to_string(b.port()), "Bob", 40, 10, 2));

    const nlohmann::json ra = ann.finish(40s), rb = bob.finish(30s);
    ASSERT_TRUE(ra.is_object() && rb.is_object()) << ann.log() << bob.log();
    EXPECT_EQ(ra["room"], rb["room"]);
    EXPECT_EQ(ra["end"], "clock");
    EXPECT_EQ(rb["end"], "clock");
    EXPECT_EQ(ra["fighters"], rb["fighters"]);
    const std::string node = ra["node"].get<std::string>();
    EXPECT_EQ(rb["node"], node);
    EXPECT_TRUE(node == "127.0.0.1:" + std::to_string(a.port()) ||
                node == "127.0.0.1:" + std::to_string(b.port()))
        << node;
}

TEST(OnlinePool, AWebSocketMemberFollowsItsRoomToTheOtherNodesWebSocketListener) {
    test::RedisProcess redis;
    // Both empty: a creation goes to the smaller node id, a, whichever node is asked.
    test::ServerProcess a(poolNode(redis, "a")), b(poolNode(redis, "b"));
    ASSERT_TRUE(a.ok() && b.ok()) << a.error() << b.error();
    ASSERT_NE(a.wsPort(), 0);
    expectListed(b, 0);
    // Both ask node b; the room is made on a, and the browser-like member must reach it there.
    test::ClientProcess ann(test::autopilotMember("127.0.0.1:" + std::to_string(b.port()), "Ann", 40, 10, 1));
    expectInTheMatch(ann);
    expectListed(b, 1);
    test::ClientProcess web(
        test::autopilotMember("ws://127.0.0.1:" + std::to_string(b.wsPort()), "Web", 40, 10, 2));

    const nlohmann::json ra = ann.finish(40s), rw = web.finish(30s);
    ASSERT_TRUE(ra.is_object() && rw.is_object()) << ann.log() << web.log();
    EXPECT_EQ(ra["node"], "127.0.0.1:" + std::to_string(a.port()));
    EXPECT_EQ(rw["node"], "127.0.0.1:" + std::to_string(a.wsPort())) << web.log();
    EXPECT_EQ(rw["room"], ra["room"]);
    EXPECT_EQ(rw["end"], "clock");
    EXPECT_EQ(rw["fighters"], ra["fighters"]);
}

}  // namespace
}  // namespace zt
