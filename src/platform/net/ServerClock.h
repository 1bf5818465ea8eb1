#pragma once
// The room service's clock as this client measures it: each ping's reply says what the service's
// clock read, and the reply with the shortest round trip gives the best estimate of the offset.
#include "platform/wire/NetTypes.h"

#include <vector>

namespace zt::net {

class ServerClock {
  public:
    explicit ServerClock(TimeSource local) : _local(std::move(local)) {}

    /// A new connection: nothing measured yet, so the service's time reads as the local clock.
    void reset();
    /// The same client on another node (a redirect): measure afresh, but never read earlier than before.
    void remeasure();
    /// The service said its clock read `serverMs` in reply to a message sent at `sentAtLocalMs`.
    void sample(double serverMs, double sentAtLocalMs);
    /// The service's clock now, in milliseconds; never runs backwards.
    double nowMs() const;

    /// Whether it is time to measure again; `measured` starts the next interval.
    bool due(double localMs) const { return localMs >= _nextMeasureAt; }
    void measured(double localMs, double intervalMs) { _nextMeasureAt = localMs + intervalMs; }

  private:
    struct Sample {
        double offsetMs;
        double rttMs;
    };
    TimeSource _local;
    std::vector<Sample> _samples;  ///< the most recent few
    double _offsetMs = 0;
    double _nextMeasureAt = 0;
    mutable double _lastReadMs = 0;
};

}  // namespace zt::net
