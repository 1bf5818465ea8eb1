// A match played through a bad network: a real server and four headless members, each behind a link
// simulator of its own on loopback (support/BadNetworkRoom.h). Three have a 150 ms round trip with 20 ms
// of jitter and 3 % loss each way (one of them over WebSocket, the others over UDP), the fourth 300 ms
// with 5 %. The match is short; bench/net/BadNetworkBench.cpp plays a long one and reports the figures.
#include <gtest/gtest.h>

#include "support/BadNetworkRoom.h"

namespace zt {
namespace {

TEST(BadNetworkMatch, FourMembersThroughDelayJitterAndLossPlayOneMatchAlike) {
    const std::vector<test::LinkedMember> members{{"Ann", false, test::usualLink},
                                                  {"Bob", false, test::usualLink},
                                                  {"Cid", true, test::usualLink},
                                                  {"Dee", false, test::farLink}};
    const test::BadNetworkMatch match = test::playThroughBadNetwork(members, 30, 1);
    ASSERT_TRUE(match.error.empty()) << match.error;

    const std::vector<nlohmann::json>& reports = match.reports;
    for (std::size_t i = 0; i < reports.size(); ++i) {
        const nlohmann::json& r = reports[i];
        SCOPED_TRACE(members[i].nickname);
        ASSERT_TRUE(r.is_object()) << match.logs[i];
        EXPECT_EQ(r["end"], "clock") << "nobody kicked or dropped: " << r["cause"];
        EXPECT_EQ(r["room"], reports[0]["room"]);
        EXPECT_EQ(r["score"], reports[0]["score"]);
        EXPECT_EQ(r["winner"], reports[0]["winner"]);
        EXPECT_EQ(r["fighters"], reports[0]["fighters"])
            << r["fighters"].dump() << "\n"
            << reports[0]["fighters"].dump() << "\nthis member's log:\n"
            << match.logs[i] << "\nthe master's log:\n"
            << match.logs[0];
        int players = 0;
        for (const auto& f : r["fighters"])
            players += f["type"] == "player";
        EXPECT_EQ(players, 4);
        EXPECT_NE(match.linkFigures[i].find("lost="), std::string::npos) << "the link reported what it did";
    }
    EXPECT_TRUE(reports[0]["master"].get<bool>());
    EXPECT_EQ(match.serverLog.find("rule-breaking"), std::string::npos)
        << "the server's rules refused nothing of an honest match through loss and delay:\n"
        << match.serverLog;

    // A copy is drawn a tenth of a second in the past of the shared clock, which the server stamps on
    // each record as it passes: about where its owner had the fighter 200 ms before. Measured while the
    // fighter runs (a fighter standing still is easy to show).
    const std::vector<double> errors = test::copyErrors(match.traces, 200, 2.0);
    ASSERT_GT(errors.size(), 500u) << "copies seen running on every member";
    EXPECT_LT(test::percentile(errors, 0.95), 1.5)
        << "p50 " << test::percentile(errors, 0.5) << " m, p99 " << test::percentile(errors, 0.99) << " m";
    for (std::size_t i = 1; i < match.traces.size(); ++i) {
        const std::vector<double> offsets = test::clockOffsets(match.traces[0], match.traces[i], 3000);
        ASSERT_FALSE(offsets.empty());
        const auto [low, high] = std::minmax_element(offsets.begin(), offsets.end());
        EXPECT_LT(std::max(-*low, *high), 0.25)
            << members[i].nickname << "'s match clock against the master's";
    }
}

}  // namespace
}  // namespace zt
