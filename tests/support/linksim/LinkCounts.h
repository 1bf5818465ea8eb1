#pragma once
// What one direction of a simulated link did, for the simulator's closing line and for tests that
// check a run really went through the conditions it was given.
#include <cstdint>

namespace zt::linksim {

struct LinkCounts {
    uint64_t packets = 0;     ///< datagrams or stream segments that entered the link
    uint64_t lost = 0;        ///< datagrams dropped; for a stream, segments that needed a resend
    uint64_t duplicated = 0;  ///< datagrams sent twice
    uint64_t delivered = 0;   ///< datagrams or segments handed on
    uint64_t bytes = 0;       ///< bytes handed on
};

}  // namespace zt::linksim
