// Dating a UDP member's unacknowledged reliable messages by their sequence numbers, across the wrap.
#include "server/listen/EnetBacklog.h"

#include <gtest/gtest.h>

namespace zt::net::enet {
namespace {

// Each call is one look: the oldest waiting number, the newest handed out and the time. Ages come
// from marks left by earlier looks, so the calls build on one another in order.
TEST(ReliableAges, AMessageIsAsOldAsTheFirstLookThatFoundItsNumberHandedOut) {
    for (const uint16_t base : {uint16_t{100}, uint16_t{65530}}) {
        SCOPED_TRACE(base);
        // From base 65530, n(1) is 65531 but n(10) wraps to 4, so a plain comparison would
        // misorder them.
        const auto n = [base](int k) { return static_cast<uint16_t>(base + k); };
        ReliableAges ages;
        EXPECT_EQ(ages.update(n(1), n(10), 1000), 0u) << "nothing known yet";
        EXPECT_EQ(ages.update(n(1), n(20), 1100), 100u) << "handed out by the look at 1000";
        EXPECT_EQ(ages.update(n(15), n(30), 1200), 100u) << "handed out after 1000, by 1100";
        EXPECT_EQ(ages.update(n(15), n(30), 1300), 200u);
        EXPECT_EQ(ages.marks(), 2u) << "the look at 1000 is forgotten; nothing new since 1200";
        EXPECT_EQ(ages.update(n(31), n(40), 1400), 0u) << "newer than every look";
        EXPECT_EQ(ages.marks(), 1u);
    }
}

}  // namespace
}  // namespace zt::net::enet
