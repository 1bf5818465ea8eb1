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

/// Polls `done` until it holds or `limit` passes; whether it held.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto giveUpAt = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= giveUpAt) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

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
    ASSERT_TRUE(waitUntil([&] { return server.log().find("room created") != std::string::npos; }, 20s))
        << server.log();
    // The master asks itself for the counts of every fighter announced to it: "2" means that the second
    // member's fighter stands in the master's arena.
    ClientProcess bob(test::autopilotMember(address, "Bob", 60, 20, 32));
    ASSERT_TRUE(waitUntil([&] { return ann.log().find("set kd id:2\n") != std::string::npos; }, 20s))
        << ann.log();
    ClientProcess kay(test::autopilotMember(address, "Kay", 60, 20, 33));
    ASSERT_TRUE(waitUntil([&] { return ann.log().find("set kd id:3\n") != std::string::npos; }, 20s))
        << ann.log();

    kay.kill();
    ASSERT_TRUE(waitUntil([&] { return silencesDropped(server.log()).size() == 1; }, 3 * 1ms * kTimeoutMs))
        << server.log();
    ASSERT_TRUE(waitUntil([&] { return count(bob.log(), "net: actor 3 left the room") == 1; }, 2s))
        << bob.log();

    ann.kill();  // the master: its bots go with it and Bob takes over at once
    ASSERT_TRUE(waitUntil([&] { return silencesDropped(server.log()).size() == 2; }, 3 * 1ms * kTimeoutMs))
        << server.log();
    ASSERT_TRUE(waitUntil(
        [&] { return count(bob.log(), "net: actor 1 left the room; the master client is actor 2") == 1; },
        2s))
        << bob.log();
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
