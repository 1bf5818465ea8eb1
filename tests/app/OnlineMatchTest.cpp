// Matches between real processes on this machine: a zintar-server on a free loopback port and headless
// `zintar client` members, started and stopped here. Matches are shortened (every member is given the
// same length); the rules are the game's. Each test is bounded in time and ends its processes itself.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <set>
#include <string_view>

#include "support/ClientProcess.h"
#include "support/ServerProcess.h"

namespace zt {
namespace {

using namespace std::chrono_literals;
using test::ClientProcess;
using test::ServerProcess;

/// The server's address for a member over UDP, or over WebSocket.
std::string addressOf(const ServerProcess& server, bool webSocket = false) {
    return webSocket ? "ws://127.0.0.1:" + std::to_string(server.wsPort())
                     : "127.0.0.1:" + std::to_string(server.port());
}

std::vector<std::string> member(const ServerProcess& server, const std::string& nickname, int seconds,
                                int matchSeconds, uint64_t seed, bool webSocket = false) {
    return test::autopilotMember(addressOf(server, webSocket), nickname, seconds, matchSeconds, seed);
}

/// Fighters per team in a report.
std::vector<int> teamSizes(const nlohmann::json& report) {
    std::vector<int> sizes(2, 0);
    for (const auto& f : report["fighters"])
        ++sizes.at(f["team"].get<std::size_t>());
    return sizes;
}

std::set<std::string> nicknames(const nlohmann::json& report) {
    std::set<std::string> out;
    for (const auto& f : report["fighters"])
        out.insert(f["nickname"].get<std::string>());
    return out;
}

/// How long a member may take from its start to its match: connect, join or create, load the map.
constexpr auto kJoinDeadline = 30s;

/// Waits until `member` is in the match, and checks whether it is the master there (unless `master` is
/// nothing); fails the test if it is not in a match in time.
void expectInTheMatch(ClientProcess& member, std::optional<bool> master = false) {
    ASSERT_TRUE(member.waitForMatch(kJoinDeadline)) << "not in a match; log:\n" << member.log();
    const std::string line = member.matchLine();
    if (master) {
        EXPECT_EQ(line.find("(master)") != std::string::npos, *master) << line;
    }
}

/// Waits until `member` has joined a room (and has its actor number there).
void expectJoined(ClientProcess& member) {
    ASSERT_TRUE(member.waitForLog("launcher: joined a room", kJoinDeadline)) << "not in a room; log:\n"
                                                                             << member.log();
}

void expectSameMatch(const nlohmann::json& a, const nlohmann::json& b) {
    EXPECT_EQ(a["room"], b["room"]);
    EXPECT_EQ(a["end"], b["end"]);
    EXPECT_EQ(a["score"], b["score"]);
    EXPECT_EQ(a["winner"], b["winner"]);
    EXPECT_EQ(a["fighters"], b["fighters"]) << a["fighters"].dump() << "\n" << b["fighters"].dump();
}

TEST(OnlineMatch, MembersIncludingALateJoinerEndTheMatchAlike) {
    ServerProcess server;
    ASSERT_TRUE(server.ok()) << server.error();
    ClientProcess ann(member(server, "Ann", 60, 20, 1));
    expectInTheMatch(ann, true);
    ClientProcess bob(member(server, "Bob", 60, 20, 2));
    expectInTheMatch(bob);
    // Cid comes into a running match: one where fighters have already scored.
    ASSERT_TRUE(ann.waitForLog("client: score Blue", 15s)) << "nobody scored; log:\n" << ann.log();
    ClientProcess cid(member(server, "Cid", 60, 20, 3));
    expectInTheMatch(cid);
    EXPECT_EQ(cid.matchLine().find("score Blue 0 : Red 0"), std::string::npos)
        << "Cid came in with the score the match had: " << cid.matchLine();

    const nlohmann::json reports[] = {ann.finish(60s), bob.finish(30s), cid.finish(30s)};
    for (const nlohmann::json& r : reports) {
        ASSERT_TRUE(r.is_object()) << "no report; log:\n" << ann.log();
        EXPECT_EQ(r["end"], "clock");
        EXPECT_EQ(teamSizes(r), (std::vector<int>{5, 5}));
        EXPECT_GT(r["bytesIn"].get<uint64_t>(), 0u);
        int players = 0;
        for (const auto& f : r["fighters"])
            players += f["type"] == "player";
        EXPECT_EQ(players, 3);
    }
    EXPECT_EQ(ann.status(), 0);
    EXPECT_TRUE(reports[0]["master"].get<bool>());
    EXPECT_FALSE(reports[1]["master"].get<bool>());
    // The late joiner saw every fighter with its real counts and the running clock: its match ended
    // with the others', with the same scoreboard.
    expectSameMatch(reports[0], reports[1]);
    expectSameMatch(reports[0], reports[2]);
    EXPECT_EQ(server.log().find("rule-breaking"), std::string::npos)
        << "the server's rules refused nothing of an honest match:\n"
        << server.log();
}

TEST(OnlineMatch, AMemberOverWebSocketAndOneOverUdpPlayOneMatchAndEndItAlike) {
    ServerProcess server;
    ASSERT_TRUE(server.ok()) << server.error();
    ClientProcess web(member(server, "Web", 40, 12, 21, true));  // the master, over TCP
    expectInTheMatch(web, true);
    ClientProcess udp(member(server, "Udp", 40, 12, 22));
    const nlohmann::json w = web.finish(40s);
    const nlohmann::json u = udp.finish(20s);
    ASSERT_TRUE(w.is_object() && u.is_object()) << web.log();
    for (const nlohmann::json& r : {w, u}) {
        EXPECT_EQ(r["end"], "clock");
        EXPECT_EQ(teamSizes(r), (std::vector<int>{5, 5}));
        EXPECT_EQ(nicknames(r).count("Web") + nicknames(r).count("Udp"), 2u);
    }
    EXPECT_TRUE(w["master"].get<bool>()) << "the WebSocket member runs the bots";
    expectSameMatch(w, u);
    EXPECT_EQ(web.status(), 0);
    EXPECT_EQ(udp.status(), 0);
}

TEST(OnlineMatch, DepartedMembersLeaveEveryArenaAndTheMatchGoesOnToItsEnd) {
    // The server gives up on a silent member after two seconds.
    ServerProcess server({.config = R"({"timeoutMs": 2000})"});
    ASSERT_TRUE(server.ok()) << server.error();
    ClientProcess ann(member(server, "Ann", 7, 18, 11));  // the master, who leaves mid-match
    expectInTheMatch(ann, true);
    // Joined one after the other, so that Bob has the lowest actor number of those who stay.
    ClientProcess bob(member(server, "Bob", 60, 18, 12));
    expectJoined(bob);
    ClientProcess cid(member(server, "Cid", 60, 18, 13));
    expectJoined(cid);
    ClientProcess kay(member(server, "Kay", 60, 18, 14));
    for (ClientProcess* m : {&bob, &cid, &kay})
        expectInTheMatch(*m);
    kay.kill();  // no goodbye: the server notices the silence

    const nlohmann::json left = ann.finish(30s);
    const nlohmann::json b = bob.finish(40s);
    const nlohmann::json c = cid.finish(20s);
    ASSERT_TRUE(left.is_object() && b.is_object() && c.is_object()) << bob.log();
    EXPECT_EQ(left["end"], "left");
    EXPECT_TRUE(left["master"].get<bool>());
    EXPECT_TRUE(b["master"].get<bool>()) << "the member with the lowest actor number took over";
    for (const nlohmann::json& r : {b, c}) {
        EXPECT_EQ(r["end"], "clock") << "the match ends by its rules";
        EXPECT_EQ(teamSizes(r), (std::vector<int>{5, 5})) << "both teams are full again";
        EXPECT_EQ(nicknames(r).count("Ann"), 0u);
        EXPECT_EQ(nicknames(r).count("Kay"), 0u) << "gone from the arena and the scoreboard";
    }
    expectSameMatch(b, c);
}

TEST(OnlineMatch, ClientsFallBackToOfflineModeWhenTheServerDies) {
    ServerProcess server;
    ASSERT_TRUE(server.ok()) << server.error();
    const std::string settings = R"({"server": "127.0.0.1:)" + std::to_string(server.port()) +
                                 R"(", "timeoutMs": 1500, "connectTimeoutMs": 1000})";
    const std::vector<std::string> args{"--autopilot", "--seconds", "40"};
    ClientProcess ann(args, settings);  // the address from the settings file
    ClientProcess bob(args, settings);
    for (ClientProcess* c : {&ann, &bob})
        expectInTheMatch(*c, std::nullopt);
    server.kill();
    std::vector<nlohmann::json> reports;
    for (ClientProcess* c : {&ann, &bob}) {
        const nlohmann::json r = c->finish(20s);
        ASSERT_TRUE(r.is_object()) << c->log();
        EXPECT_EQ(r["end"], "left");
        EXPECT_EQ(r["cause"], "timeout");
        EXPECT_TRUE(r["offline"].get<bool>()) << c->log();
        EXPECT_LT(r["seconds"].get<double>(), 15.0);
        EXPECT_EQ(c->status(), 0);
        reports.push_back(r);
    }
    // Each still reports what it saw online: its room, its actor number, the board.
    for (const nlohmann::json& r : reports) {
        EXPECT_NE(r["room"], "");
        EXPECT_GE(r["actor"].get<int>(), 1);
        EXPECT_GE(r["fighters"].size(), 10u);
    }
}

TEST(OnlineMatch, AnotherGameVersionIsRefusedWithItsCause) {
    ServerProcess server({.config = R"({"gameVersions": ["2"]})"});
    ASSERT_TRUE(server.ok()) << server.error();
    for (const bool webSocket : {false, true}) {
        SCOPED_TRACE(webSocket ? "over WebSocket" : "over UDP");
        ClientProcess old({"--server", addressOf(server, webSocket), "--seconds", "20"});
        const nlohmann::json r = old.finish(20s);
        ASSERT_TRUE(r.is_object()) << old.log();
        EXPECT_EQ(old.status(), 1);
        EXPECT_EQ(r["cause"], "versionMismatch");
        EXPECT_TRUE(r.contains("error"));
        EXPECT_NE(old.log().find("versionMismatch"), std::string::npos);
    }
}

TEST(OnlineMatch, AnAutopilotedMemberScoresOnlineAsItDoesOffline) {
    // Alone in its room it is the master and its bots are its own, as in an offline match, where the
    // autopilot's K/D is 1 to 15 a match (zintar sim). Online it once stood behind the weapon-selection
    // panel all match (no kills, a death every 16 s).
    ServerProcess server;
    ASSERT_TRUE(server.ok()) << server.error();
    ClientProcess pilot(member(server, "Pilot", 100, 75, 51));
    const nlohmann::json r = pilot.finish(120s);
    ASSERT_TRUE(r.is_object()) << pilot.log();
    EXPECT_EQ(r["end"], "clock");
    int kills = -1, deaths = -1;
    for (const auto& f : r["fighters"])
        if (f["type"] == "player") {
            kills = f["kills"].get<int>();
            deaths = f["deaths"].get<int>();
        }
    EXPECT_GE(kills, 2) << "map " << r["map"] << ", " << kills << " kills, " << deaths << " deaths";
    EXPECT_GE(kills * 2, deaths) << "map " << r["map"] << ", " << kills << " kills, " << deaths << " deaths";
}

}  // namespace
}  // namespace zt
