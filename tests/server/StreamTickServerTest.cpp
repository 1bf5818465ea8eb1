// A real server's stream tick, from the members' side: records are passed on together once a tick,
// the newest of a sender's kept when it sent several in one tick, every one of a sender slower than the
// tick delivered in order, and with the tick off every record passed on as it came.
#include "support/ServerProcess.h"
#include "support/UdpMember.h"

#include <gtest/gtest.h>

namespace zt::test {
namespace {

using namespace std::chrono_literals;

net::ViewRecordsRequest recordOf(int32_t actor, int32_t value) {
    net::ViewRecordsRequest r;
    r.records.push_back({actor * net::kViewIdsPerActor + 1, net::ValueArray{net::Value(value)}});
    return r;
}

TEST(StreamTickServer, AFastSendersNewestRecordOfEachTickAndEverySlowSendersRecordArriveInOrder) {
    struct Case {
        const char* tickMs;
        bool coalesced;  ///< the fast sender's records of one tick arrive as its newest alone
    };
    for (const Case c : {Case{"50", true}, Case{"0", false}}) {
        SCOPED_TRACE(std::string("stream tick ") + c.tickMs + " ms");
        ServerProcess server({.args = {"--stream-tick-ms", c.tickMs}});
        ASSERT_TRUE(server.ok()) << server.error();
        UdpMember fast, slow, watcher;
        ASSERT_TRUE(fast.enter(server.port(), "Fast", "tick"));
        ASSERT_TRUE(slow.enter(server.port(), "Slow", "tick"));
        ASSERT_TRUE(watcher.enter(server.port(), "Watcher", "tick"));

        // The fast one every 10 ms (five a tick), the slow one every 100 ms (one every other tick).
        constexpr int kFast = 60, kSlow = 6;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kFast; ++i) {
            fast.send(recordOf(fast.actor, i));
            if (i % 10 == 0) slow.send(recordOf(slow.actor, i / 10));
            std::this_thread::sleep_until(start + (i + 1) * 10ms);
            watcher.read();
        }
        ASSERT_TRUE(watcher.readUntil(
            [&] {
                return !watcher.recordsFrom[fast.actor].empty() &&
                       watcher.recordsFrom[fast.actor].back() == kFast - 1 &&
                       watcher.recordsFrom[slow.actor].size() == kSlow;
            },
            2s))
            << server.log();

        const std::vector<int32_t>& fastSeen = watcher.recordsFrom[fast.actor];
        EXPECT_TRUE(std::is_sorted(fastSeen.begin(), fastSeen.end()) &&
                    std::adjacent_find(fastSeen.begin(), fastSeen.end()) == fastSeen.end())
            << "records out of order or twice";
        if (c.coalesced) {
            // 600 ms of sending is about twelve ticks; a loaded machine may stretch a few.
            EXPECT_LE(fastSeen.size(), 20u) << "records were not held for the tick";
            EXPECT_GE(fastSeen.size(), 6u);
        } else {
            EXPECT_EQ(fastSeen.size(), static_cast<std::size_t>(kFast));
        }
        EXPECT_EQ(watcher.recordsFrom[slow.actor], (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
        EXPECT_TRUE(slow.readUntil(
            [&] {
                return !slow.recordsFrom[fast.actor].empty() &&
                       slow.recordsFrom[fast.actor].back() == kFast - 1;
            },
            2s))
            << "the other receiver never got the newest";
    }
}

}  // namespace
}  // namespace zt::test
