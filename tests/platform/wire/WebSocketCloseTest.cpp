#include "platform/wire/WebSocketClose.h"

#include <gtest/gtest.h>

namespace zt::net {
namespace {

TEST(WebSocketClose, EveryCauseSurvivesTheTripThroughItsStatus) {
    for (uint8_t i = 1; i < kDisconnectCauseCount; ++i) {
        const auto cause = static_cast<DisconnectCause>(i);
        EXPECT_EQ(causeOfCloseStatus(closeStatusOf(cause), true), cause) << toString(cause);
        EXPECT_EQ(causeOfCloseStatus(closeStatusOf(cause), false), cause) << toString(cause);
    }
}

TEST(WebSocketClose, AnEndingWithoutACauseIsUnreachableBeforeTheOpenAndLostAfter) {
    // 1000 normal, 1001 going away, 1006 dropped without a close frame, 4000 "none", a cause past the
    // known ones, the top of the application range.
    for (uint16_t status :
         {0, 1000, 1001, 1006, 1011, 3999, 4000, 4000 + kDisconnectCauseCount, 4999, 65535}) {
        EXPECT_EQ(causeOfCloseStatus(status, false), DisconnectCause::connectFailed) << status;
        EXPECT_EQ(causeOfCloseStatus(status, true), DisconnectCause::timeout) << status;
    }
}

}  // namespace
}  // namespace zt::net
