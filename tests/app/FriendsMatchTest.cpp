// Playing with friends, with real game clients on a real server on loopback: one makes a private room
// (`zintar client --private`), two friends join it by its code as players type codes, and all three
// play on the maker's team while a stranger who presses Play gets a room of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <string>

#include "support/ClientProcess.h"
#include "support/ServerProcess.h"

namespace zt {
namespace {

using namespace std::chrono_literals;

/// The code a client logged when it was in its private room; empty when it never was.
std::string roomCodeOf(test::ClientProcess& member) {
    const std::string marker = "friends: in the private room of code ";
    if (!member.waitForLog(marker, 20s)) return {};
    const std::string log = member.log();
    const std::size_t found = log.find(marker);
    if (found == std::string::npos) return {};
    const std::string code = log.substr(found + marker.size(), 6);
    const bool whole = code.size() == 6 && std::all_of(code.begin(), code.end(), [](unsigned char c) {
                           return std::isupper(c) || std::isdigit(c);
                       });
    return whole ? code : "";
}

/// The team of the player named `nickname` in a report's scoreboard; −1 when it is not there.
int teamOf(const nlohmann::json& report, const std::string& nickname) {
    for (const auto& f : report.value("fighters", nlohmann::json::array()))
        if (f.value("nickname", "") == nickname && f.value("type", "") == "player")
            return f.value("team", -1);
    return -1;
}

TEST(FriendsMatch, FriendsByCodeShareTheMakersRoomAndTeamWhileStrangersStayOut) {
    test::ServerProcess server;
    ASSERT_TRUE(server.ok()) << server.error();
    const std::string at = "127.0.0.1:" + std::to_string(server.port());
    std::vector<std::string> hostArgs = test::autopilotMember(at, "Host", 60, 20, 1);
    hostArgs.insert(hostArgs.end(), {"--private", "--start-after", "6"});
    test::ClientProcess maker(hostArgs);
    const std::string code = roomCodeOf(maker);
    ASSERT_EQ(code.size(), 6u) << maker.log();

    std::string lower = code;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::vector<std::string> annArgs = test::autopilotMember(at, "Ann", 60, 20, 2);
    annArgs.insert(annArgs.end(), {"--room", lower});
    std::vector<std::string> bobArgs = test::autopilotMember(at, "Bob", 60, 20, 3);
    bobArgs.insert(bobArgs.end(), {"--room", code.substr(0, 3) + "-" + code.substr(3)});
    test::ClientProcess ann(annArgs), bob(bobArgs);
    test::ClientProcess stranger(test::autopilotMember(at, "Stranger", 60, 20, 4));
    for (test::ClientProcess* member : {&maker, &ann, &bob, &stranger})
        ASSERT_TRUE(member->waitForMatch(40s)) << member->log();

    const nlohmann::json host = maker.finish(60s);
    const nlohmann::json annReport = ann.finish(20s);
    const nlohmann::json bobReport = bob.finish(20s);
    const nlohmann::json strangerReport = stranger.finish(20s);
    ASSERT_TRUE(host.is_object()) << maker.log();
    EXPECT_EQ(host.value("code", ""), code);
    EXPECT_TRUE(host.value("master", false));
    for (const nlohmann::json* r : {&annReport, &bobReport}) {
        ASSERT_TRUE(r->is_object());
        EXPECT_EQ(r->value("room", ""), host.value("room", "?"));
        EXPECT_EQ(r->value("code", ""), code);
    }
    ASSERT_TRUE(strangerReport.is_object());
    EXPECT_NE(strangerReport.value("room", ""), host.value("room", "?"))
        << "a random join filled a private room";
    EXPECT_EQ(strangerReport.value("code", "?"), "");
    const int team = teamOf(host, "Host");
    ASSERT_GE(team, 0) << host.dump();
    EXPECT_EQ(teamOf(host, "Ann"), team) << host.dump();
    EXPECT_EQ(teamOf(host, "Bob"), team) << host.dump();
    EXPECT_EQ(teamOf(host, "Stranger"), -1);
}

}  // namespace
}  // namespace zt
