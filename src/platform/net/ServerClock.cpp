#include "platform/net/ServerClock.h"

#include <algorithm>

namespace zt::net {

namespace {
constexpr std::size_t kSamplesKept = 8;
}

void ServerClock::reset() {
    remeasure();
    _lastReadMs = 0;
}

void ServerClock::remeasure() {
    _samples.clear();
    _offsetMs = 0;
}

void ServerClock::sample(double serverMs, double sentAtLocalMs) {
    const double now = _local();
    const double rtt = std::max(0.0, now - sentAtLocalMs);
    // The reply was made about half a round trip ago.
    _samples.push_back(Sample{serverMs + rtt / 2 - now, rtt});
    if (_samples.size() > kSamplesKept) _samples.erase(_samples.begin());
    // The sample with the shortest round trip has the smallest error.
    const auto best = std::min_element(_samples.begin(), _samples.end(),
                                       [](const Sample& a, const Sample& b) { return a.rttMs < b.rttMs; });
    _offsetMs = best->offsetMs;
}

double ServerClock::nowMs() const {
    const double t = std::max(_local() + _offsetMs, _lastReadMs);
    _lastReadMs = t;
    return t;
}

}  // namespace zt::net
