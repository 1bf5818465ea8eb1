// One match over a pool of two server nodes sharing a Redis directory: two headless game clients that
// know different nodes meet in one room, and each reports the node that hosts it; a member over
// WebSocket is sent to the other node's WebSocket listener, not its UDP port.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "support/ClientProcess.h"
#include "support/RedisProcess.h"
#include "support/ServerProcess.h"

namespace zt {
namespace {

using namespace std::chrono_literals;

TEST(OnlinePool, MembersAtDifferentNodesMeetInOneRoomOnTheNodeThatHostsIt) {
    test::RedisProcess redis;
    const std::string pool = R"({"directory": {"redis": "127.0.0.1:)" + std::to_string(redis.port()) +
                             R"(", "heartbeatMs": 200, "expiryMs": 1000}})";
    test::ServerProcess a({.config = pool}), b({.config = pool});
    ASSERT_TRUE(a.ok() && b.ok()) << a.error() << b.error();
    std::this_thread::sleep_for(500ms);  // both listed
    test::ClientProcess ann(test::autopilotMember("127.0.0.1:" + std::to_string(a.port()), "Ann", 40, 10, 1));
    std::this_thread::sleep_for(2000ms);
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
    const auto node = [&](const char* name) {
        return test::ServerProcess::Options{.config = R"({"directory": {"redis": "127.0.0.1:)" +
                                                      std::to_string(redis.port()) + R"(", "node": ")" +
                                                      name + R"(", "heartbeatMs": 200, "expiryMs": 1000}})"};
    };
    // Both empty: a creation goes to the smaller node id, a, whichever node is asked.
    test::ServerProcess a(node("a")), b(node("b"));
    ASSERT_TRUE(a.ok() && b.ok()) << a.error() << b.error();
    ASSERT_NE(a.wsPort(), 0);
    std::this_thread::sleep_for(500ms);  // both listed
    // Both ask node b; the room is made on a, and the browser-like member must reach it there.
    test::ClientProcess ann(test::autopilotMember("127.0.0.1:" + std::to_string(b.port()), "Ann", 40, 10, 1));
    std::this_thread::sleep_for(2000ms);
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
