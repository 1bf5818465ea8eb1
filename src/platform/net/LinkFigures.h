#pragma once
// What a client can tell of its link to the room server from the messages its transport carries: the
// round trip of its clock pings, and how long observed-stream records took from the server's hands to
// the game's. Each records message carries the server's time of passing it on; the pongs give the
// server's clock against ours (the sample with the shortest round trip of the connection, off by at
// most half of it), so the delay covers the way down and the wait until the game read the records: on
// TCP, a stall behind a lost segment shows here.
#include "platform/wire/Protocol.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace zt::net {

class LinkFigures {
  public:
    struct Delays {
        std::size_t records = 0;  ///< messages of stream records read
        double medianMs = 0;
        double p95Ms = 0;
        double maxMs = 0;
    };

    void pingSent(double clientTimeMs, double nowMs);
    /// A pong that arrived at `arrivedMs`; one that answers no ping sent here is ignored.
    void pongArrived(const PongMessage& pong, double arrivedMs);
    /// Records read by the game at `readMs`; counted once the server's clock is known.
    void recordsRead(const ViewRecordsMessage& message, double readMs);

    /// The latest round trip; 0 before the first pong.
    double roundTripMs() const { return _roundTripMs; }
    /// The shortest round trip so far: what the link takes when nothing waits on it; 0 before the first.
    double shortestRoundTripMs() const { return _clock ? _clock->roundTripMs : 0; }
    /// How long the oldest ping still unanswered has waited; 0 when every ping is answered. Where the
    /// sender cannot see its own queue (a browser hands bytes to its network stack long before they
    /// leave), this is how a backed-up way up shows: the pong waits behind everything sent before it.
    double unansweredMs(double nowMs) const { return _pings.empty() ? 0 : nowMs - _pings.front().sentMs; }
    /// The delays read since the last call.
    Delays takeDelays();

  private:
    struct Ping {
        double clientTimeMs;
        double sentMs;
    };
    struct ClockSample {
        double offsetMs;  ///< server time minus ours
        double roundTripMs;
    };
    std::vector<Ping> _pings;
    std::optional<ClockSample> _clock;
    double _roundTripMs = 0;
    std::vector<double> _delaysMs;
};

}  // namespace zt::net
