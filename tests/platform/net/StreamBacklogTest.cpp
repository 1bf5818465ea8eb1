/*
 * Holds several batches in one backlog and checks that taking them gives one record per view,
 * carrying the last value held, in the order the views first came, and leaves the backlog empty.
 */
#include "platform/net/StreamBacklog.h"

#include <gtest/gtest.h>

namespace zt::net {
namespace {

ViewRecord record(int32_t view, int32_t value) {
    return ViewRecord{view, ValueArray{Value(value)}};
}

TEST(StreamBacklog, KeepsTheNewestRecordOfEachViewInTheOrderViewsCame) {
    StreamBacklog backlog;
    EXPECT_TRUE(backlog.empty());
    backlog.hold({record(1001, 1), record(1002, 1)});
    backlog.hold({record(1002, 2)});  // a request may leave out a view that did not change
    backlog.hold({record(1003, 1), record(1001, 3)});
    // Two held records were replaced: 1002 went from 1 to 2, and 1001 from 1 to 3.
    EXPECT_EQ(backlog.superseded(), 2u);

    const std::vector<ViewRecord> taken = backlog.take();
    ASSERT_EQ(taken.size(), 3u);
    const std::pair<int32_t, int32_t> expected[] = {{1001, 3}, {1002, 2}, {1003, 1}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(taken[i].viewId, expected[i].first);
        EXPECT_EQ(taken[i].values, ValueArray{Value(expected[i].second)}) << taken[i].viewId;
    }
    EXPECT_TRUE(backlog.empty());
    EXPECT_TRUE(backlog.take().empty());
}

}  // namespace
}  // namespace zt::net
