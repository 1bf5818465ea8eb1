// Members over UDP that vanish without a word (SIGKILL): the server notices the silence within its
// time-out and the others see them leave the arena, the scoreboard and, for the master, its post.
// Real processes on loopback: a zintar-server with a short time-out and headless game clients.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>
#include <thread>

#include "support/ClientProcess.h"
#include "support/ServerProcess.h"

namespace zt {
namespace {

using namespace std::chrono_literals;
using test::ClientProcess;
using test::ServerProcess;

constexpr int kTimeoutMs = 3000;

/// The silences after which the server dropped members, in milliseconds, as it logged them
/// ("udp: peer=… from=… silent for N ms …").
std::vector<int> silencesDropped(const std::string& log) {
    static const std::string kMark = " silent for ";
    std::vector<int> out;
    for (std::size_t at = log.find("udp: peer="); at != std::string::npos;
         at = log.find("udp: peer=", at + 1)) {
        const std::size_t end = log.find('\n', at);
        const std::size_t silent = log.find(kMark, at);
        if (silent == std::string::npos || silent > end) continue;
        out.push_back(std::atoi(log.c_str() + silent + kMark.size()));
    }
    return out;
}

std::set<std::string> nicknames(const nlohmann::json& report) {
    std::set<std::string> out;
    for (const auto& f : report["fighters"])
        out.insert(f["nickname"].get<std::string>());
    return out;
}

TEST(SilentMember, AKilledMemberAndThenTheKilledMasterAreGoneWithinTheTimeOut) {
    ServerProcess server({.config = R"({"timeoutMs": )" + std::to_string(kTimeoutMs) + "}"});
    ASSERT_TRUE(server.ok()) << server.error();
    const std::string address = "127.0.0.1:" + std::to_string(server.port());
    ClientProcess ann(test::autopilotMember(address, "Ann", 60, 20, 31));  // the master
    ASSERT_TRUE(ann.waitForLog("client: in the match", 20s)) << ann.log();
    ClientProcess bob(test::autopilotMember(address, "Bob", 60, 20, 32));
    ASSERT_TRUE(bob.waitForLog("client: in the match", 20s)) << bob.log();
    ClientProcess kay(test::autopilotMember(address, "Kay", 60, 20, 33));
    ASSERT_TRUE(kay.waitForLog("client: in the match", 20s)) << kay.log();

    kay.kill();
    const auto timeOut = std::chrono::milliseconds(3 * kTimeoutMs);
    ASSERT_TRUE(server.waitForLog("udp: peer=", timeOut)) << server.log();
    ASSERT_TRUE(bob.waitForLog("net: actor 3 left the room", 2s)) << bob.log();

    ann.kill();  // the master: its bots go with it and Bob takes over at once
    ASSERT_TRUE(server.waitForLog("udp: peer=", timeOut, 2)) << server.log();
    ASSERT_TRUE(bob.waitForLog("net: actor 1 left the room; the master client is actor 2", 2s)) << bob.log();
    // As the server measured it, from each member's last datagram (ENet alone took 1.1 to 1.9 times the
    // time-out).
    for (const int silence : silencesDropped(server.log())) {
        std::printf("dropped after %d ms of silence (time-out %d ms)\n", silence, kTimeoutMs);
        EXPECT_GE(silence, kTimeoutMs);
        EXPECT_LE(silence, kTimeoutMs + 1000);
    }

    const nlohmann::json report = bob.finish(60s);
    ASSERT_TRUE(report.is_object()) << bob.log();
    EXPECT_EQ(report["end"], "clock");
    EXPECT_TRUE(report["master"].get<bool>());
    EXPECT_EQ(nicknames(report).count("Kay"), 0u) << "gone from the arena and the scoreboard";
    EXPECT_EQ(nicknames(report).count("Ann"), 0u);
    EXPECT_EQ(report["fighters"].size(), 10u) << "Bob's own bots fill both teams";
}

}  // namespace
}  // namespace zt
