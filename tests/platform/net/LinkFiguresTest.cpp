#include "platform/net/LinkFigures.h"

#include <gtest/gtest.h>

namespace zt::net {
namespace {

// The server's clock runs 5000 ms ahead of ours; each way takes `oneWay` ms.
constexpr double kServerAhead = 5000;

PongMessage pongFor(double clientTimeMs, double serverAnsweredAtOurMs) {
    return PongMessage{clientTimeMs, serverAnsweredAtOurMs + kServerAhead};
}

TEST(LinkFigures, RoundTripAndRecordDelaysComeFromThePingsAndTheServersStamps) {
    LinkFigures link;
    ViewRecordsMessage records;
    records.serverTimeMs = 100 + kServerAhead;
    link.recordsRead(records, 130);  // the server's clock is not known yet: not counted
    EXPECT_EQ(link.takeDelays().records, 0u);

    // A slow round trip (140 ms up, 20 down: its clock sample is 60 ms off), then a fast one (10 ms each
    // way): the fast one sets the clock.
    link.pingSent(1, 1000);
    link.pingSent(2, 2000);
    EXPECT_DOUBLE_EQ(link.unansweredMs(2100), 1100);
    link.pongArrived(pongFor(1, 1140), 1160);
    EXPECT_DOUBLE_EQ(link.unansweredMs(2100), 100);
    EXPECT_DOUBLE_EQ(link.roundTripMs(), 160);
    link.pongArrived(pongFor(2, 2010), 2020);
    EXPECT_DOUBLE_EQ(link.roundTripMs(), 20);
    EXPECT_DOUBLE_EQ(link.unansweredMs(2100), 0);
    // A slow one after it (800 ms up behind a queue, 10 down) leaves the clock as the fast one set it.
    link.pingSent(3, 2100);
    link.pongArrived(pongFor(3, 2900), 2910);
    EXPECT_DOUBLE_EQ(link.roundTripMs(), 810);
    EXPECT_DOUBLE_EQ(link.shortestRoundTripMs(), 20);
    link.pongArrived(pongFor(2, 2010), 2500);  // answered already
    link.pongArrived(pongFor(99, 0), 2500);    // never asked
    EXPECT_DOUBLE_EQ(link.roundTripMs(), 810);

    // Records the server passed on at our 3000, read after 5, 10, ... 200 ms.
    records.serverTimeMs = 3000 + kServerAhead;
    for (int i = 1; i <= 40; ++i)
        link.recordsRead(records, 3000 + 5.0 * i);
    const LinkFigures::Delays delays = link.takeDelays();
    EXPECT_EQ(delays.records, 40u);
    EXPECT_NEAR(delays.medianMs, 102.5, 2.6);
    EXPECT_NEAR(delays.p95Ms, 190, 5.1);
    EXPECT_DOUBLE_EQ(delays.maxMs, 200);
    EXPECT_EQ(link.takeDelays().records, 0u);
}

}  // namespace
}  // namespace zt::net
