#include "platform/net/LinkFigures.h"

#include <algorithm>

namespace zt::net {

namespace {

/// Pings in flight kept: a minute's worth, so that a long stall still ends with a round trip.
constexpr std::size_t kPingsKept = 32;

double at(const std::vector<double>& sorted, double fraction) {
    const auto i = static_cast<std::size_t>(fraction * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted[std::min(i, sorted.size() - 1)];
}

}  // namespace

void LinkFigures::pingSent(double clientTimeMs, double nowMs) {
    _pings.push_back(Ping{clientTimeMs, nowMs});
    if (_pings.size() > kPingsKept) _pings.erase(_pings.begin());
}

void LinkFigures::pongArrived(const PongMessage& pong, double arrivedMs) {
    const auto ping = std::find_if(_pings.begin(), _pings.end(),
                                   [&](const Ping& p) { return p.clientTimeMs == pong.clientTimeMs; });
    if (ping == _pings.end()) return;
    _roundTripMs = std::max(0.0, arrivedMs - ping->sentMs);
    _pings.erase(_pings.begin(), ping + 1);
    // The server answered about half a round trip ago; the shortest round trip leaves the least room
    // for the two ways to differ (a backed-up way up and a quick way down would put the clock seconds
    // off). Two steady clocks drift apart by far less than a millisecond over a match.
    if (!_clock || _roundTripMs < _clock->roundTripMs)
        _clock = ClockSample{pong.serverTimeMs + _roundTripMs / 2 - arrivedMs, _roundTripMs};
}

void LinkFigures::recordsRead(const ViewRecordsMessage& message, double readMs) {
    if (!_clock) return;
    _delaysMs.push_back(std::max(0.0, readMs + _clock->offsetMs - message.serverTimeMs));
}

LinkFigures::Delays LinkFigures::takeDelays() {
    std::vector<double> delays;
    delays.swap(_delaysMs);
    if (delays.empty()) return {};
    std::sort(delays.begin(), delays.end());
    return Delays{delays.size(), at(delays, 0.5), at(delays, 0.95), delays.back()};
}

}  // namespace zt::net
