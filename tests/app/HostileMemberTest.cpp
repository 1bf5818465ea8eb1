// A modified client among honest ones, all real processes on a real server on a free loopback port: the
// hostile member tries to set the score, move the clock, forge damage and spawns, and floods; the honest
// members' match ends by its rules with the scores it really had, and the hostile member is refused or
// ended. Every process is bounded in time and ended by the test.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "support/ClientProcess.h"
#include "support/ServerProcess.h"

namespace zt {
namespace {

using namespace std::chrono_literals;
using test::ClientProcess;
using test::ServerProcess;

std::vector<std::string> honest(const ServerProcess& server, const std::string& nickname, int matchSeconds,
                                uint64_t seed) {
    return {"--server",
            "127.0.0.1:" + std::to_string(server.port()),
            "--autopilot",
            "--nickname",
            nickname,
            "--seconds",
            "60",
            "--match-seconds",
            std::to_string(matchSeconds),
            "--seed",
            std::to_string(seed)};
}

ClientProcess hostile(const ServerProcess& server, std::vector<std::string> mode) {
    mode.insert(mode.begin(), std::to_string(server.port()));
    return ClientProcess(std::move(mode), {}, ZINTAR_HOSTILE_PATH);
}

/// Waits until an honest member is in the match; fails the test if it is not in time.
void expectInTheMatch(ClientProcess& member) {
    ASSERT_TRUE(member.waitForMatch()) << "not in a match; log:\n" << member.log();
}

/// The server's peak resident memory, in kB (0 when it cannot be read).
long peakMemoryKb(const ServerProcess& server) {
    std::ifstream status("/proc/" + std::to_string(server.pid()) + "/status");
    std::string key;
    while (status >> key) {
        if (key == "VmHWM:") {
            long kb = 0;
            status >> kb;
            return kb;
        }
    }
    return 0;
}

/// A server whose stats lines, with the game's refusals, come every second.
constexpr const char* kStatsEverySecond = R"({"log": {"statsIntervalSeconds": 1}})";

/// The totals of the server's last "match ..." line (what the game's rules refused), by key.
std::map<std::string, long> matchRefusals(const std::string& log) {
    std::map<std::string, long> out;
    const std::size_t at = log.rfind("match refusedSpawns=");
    if (at == std::string::npos) return out;
    std::istringstream line(log.substr(at + 6, log.find('\n', at) - at - 6));
    std::string pair;
    while (line >> pair)
        if (const std::size_t eq = pair.find('='); eq != std::string::npos)
            out[pair.substr(0, eq)] = std::stol(pair.substr(eq + 1));
    return out;
}

TEST(HostileMember, CheatsAndFloodsAreRefusedAndTheHonestMatchEndsByItsRules) {
    ServerProcess server({.config = kStatsEverySecond});
    ASSERT_TRUE(server.ok()) << server.error();
    ClientProcess ann(honest(server, "Ann", 25, 21));
    expectInTheMatch(ann);  // the master, whose fighters the forged damage aims at
    ClientProcess bob(honest(server, "Bob", 25, 22));
    expectInTheMatch(bob);
    ClientProcess mallory = hostile(server, {"cheat"});

    const nlohmann::json m = mallory.finish(40s);
    ASSERT_TRUE(m.is_object()) << mallory.log();
    EXPECT_TRUE(m["joined"].get<bool>());
    EXPECT_EQ(m["refusedWrites"], 4) << "score twice, the clock, a key of its own";
    EXPECT_EQ(m["cause"], "overLimit") << "the flood ends its connection";

    const nlohmann::json a = ann.finish(60s);
    const nlohmann::json b = bob.finish(30s);
    ASSERT_TRUE(a.is_object() && b.is_object()) << ann.log();
    for (const nlohmann::json& r : {a, b}) {
        EXPECT_EQ(r["end"], "clock") << "neither 70 nor a moved clock ended it";
        for (const auto& s : r["score"])
            EXPECT_LT(s.get<int>(), 70);
        std::vector<int> sizes(2, 0);
        for (const auto& f : r["fighters"]) {
            ++sizes.at(f["team"].get<std::size_t>());
            EXPECT_NE(f["nickname"], "Clone") << "no forged spawn made a copy";
        }
        EXPECT_EQ(sizes, (std::vector<int>{5, 5}));
    }
    // The server refused the forged damage to the master's fighters, and the forged spawns.
    const std::map<std::string, long> refused = matchRefusals(server.log());
    ASSERT_FALSE(refused.empty()) << server.log();
    EXPECT_EQ(refused.at("refusedDamage"), 24);
    EXPECT_EQ(refused.at("refusedSpawns"), 299) << "all but its own player, once";
    EXPECT_EQ(server.log().find("(actor 1) dropped"), std::string::npos) << server.log();
    EXPECT_EQ(server.log().find("(actor 2) dropped"), std::string::npos);
    EXPECT_EQ(a["score"], b["score"]);
    EXPECT_EQ(a["fighters"], b["fighters"]);
    EXPECT_GT(a["seconds"].get<double>(), 24.0) << "the clock ran its whole length";
    const long peak = peakMemoryKb(server);
    EXPECT_GT(peak, 0);
    EXPECT_LT(peak, 200 * 1024) << "the server's memory stays bounded";
    EXPECT_EQ(server.stop(), 0);
}

TEST(HostileMember, TheMatchsOutcomeIsTheHonestMembersAloneWhateverAnotherAnnounces) {
    ServerProcess server({.config = kStatsEverySecond});
    ASSERT_TRUE(server.ok()) << server.error();
    ClientProcess ann(honest(server, "Ann", 25, 41));
    expectInTheMatch(ann);
    ClientProcess bob(honest(server, "Bob", 25, 42));
    expectInTheMatch(bob);
    ClientProcess mallory = hostile(server, {"outcome"});
    ClientProcess echo = hostile(server, {"amplify", "5"});

    const nlohmann::json m = mallory.finish(60s);
    const nlohmann::json e = echo.finish(30s);
    const nlohmann::json a = ann.finish(60s);
    const nlohmann::json b = bob.finish(30s);
    ASSERT_TRUE(m.is_object()) << mallory.log();
    ASSERT_TRUE(e.is_object()) << echo.log();
    ASSERT_TRUE(a.is_object() && b.is_object()) << ann.log();
    EXPECT_EQ(m["nickname"], "Ann (2)") << "a nickname held in the room gets a suffix";
    EXPECT_EQ(m["refusedWrites"], 135) << "75 points for its own deaths and 60 bare ones";
    EXPECT_TRUE(m["matchEnded"].get<bool>()) << "it stayed to the end";

    for (const nlohmann::json& r : {a, b}) {
        EXPECT_EQ(r["end"], "clock");
        std::vector<int> kills(2, 0);
        bool sawMallory = false;
        for (const auto& f : r["fighters"]) {
            kills.at(f["team"].get<std::size_t>()) += f["kills"].get<int>();
            const std::string name = f["nickname"];
            EXPECT_LE(name.size(), 32u);
            EXPECT_EQ(name.find_first_of("\n\x1b"), std::string::npos) << name;
            sawMallory = sawMallory || name == "Ann (2)";
        }
        EXPECT_TRUE(sawMallory) << "its player, under its name in the room";
        EXPECT_EQ(r["score"], nlohmann::json(kills)) << "the score is the kills the members announced";
    }
    EXPECT_TRUE(a["master"].get<bool>()) << "the master was never closed for the answers it was asked for";
    EXPECT_EQ(a["score"], b["score"]);
    EXPECT_EQ(a["fighters"], b["fighters"]);
    EXPECT_EQ(server.stop(), 0);

    const std::string log = server.log();
    const std::map<std::string, long> refused = matchRefusals(log);
    ASSERT_FALSE(refused.empty()) << log;
    std::printf("server: %s\nasker: %s\n",
                log.substr(log.rfind("match refusedSpawns=")).substr(0, 200).c_str(), e.dump().c_str());
    EXPECT_GE(refused.at("refusedKills"), 74) << "one death a life";
    EXPECT_GE(refused.at("refusedScores"), 135);
    EXPECT_GE(refused.at("refusedDamage"), m["damageCalls"].get<long>());
    EXPECT_GE(refused.at("droppedRecords"), m["records"].get<long>() - 1);
    EXPECT_GT(refused.at("answersCharged"), 0);
    // Nothing the honest members sent was refused.
    EXPECT_EQ(log.find("(actor 1) dropped"), std::string::npos) << log;
    EXPECT_EQ(log.find("(actor 2) dropped"), std::string::npos) << log;
}

TEST(HostileMember, IdleConnectionsAreEndedAndAnAddressHasItsShare) {
    ServerProcess server(
        {.config = R"({"connectionsPerAddress": 6, "limits": {"handshakeTimeoutMs": 1000}})"});
    ASSERT_TRUE(server.ok()) << server.error();
    ClientProcess ann(honest(server, "Ann", 12, 31));
    expectInTheMatch(ann);  // its connection is one of the address's six
    ClientProcess idle = hostile(server, {"idle", "10"});

    const nlohmann::json i = idle.finish(30s);
    ASSERT_TRUE(i.is_object()) << idle.log();
    int timedOut = 0, refused = 0;
    for (const auto& end : i["ends"]) {
        timedOut += end == "idleTimeout";
        refused += end == "serverFull";
    }
    EXPECT_EQ(timedOut, 5) << i.dump();
    EXPECT_EQ(refused, 5) << "six connections from one address, the honest member's among them";
    const nlohmann::json a = ann.finish(40s);
    ASSERT_TRUE(a.is_object()) << ann.log();
    EXPECT_EQ(a["end"], "clock");
    EXPECT_EQ(server.stop(), 0);
}

}  // namespace
}  // namespace zt
