/*
 * Runs a UDP relay, a TCP relay or both from one loop on one thread. The constructor creates a
 * relay for each target port that is not 0 and records a failure in _error. Each round of run()
 * gathers the relays' descriptors into one list, waits until a socket is ready or a packet is due,
 * and then lets each relay read and send. The datagram entries come first in the list and the
 * stream entries start at streamFirst, which is how each relay finds its own.
 */
#include "support/linksim/LinkSimulator.h"

#include <fmt/format.h>

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <vector>

namespace zt::linksim {

// A steady clock does not jump when the system time is set; only differences between its readings
// mean anything.
double steadyNowMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Delays of 75 ms and jitters of 20 ms each way give 1.25 * 150 + 2 * 40 = 267.5 ms. The floor of
// 20 ms serves links with little or no delay.
double LinkSimulator::retransmitMs(const LinkConditions& up, const LinkConditions& down) {
    return std::max(20.0, 1.25 * (up.delayMs + down.delayMs) + 2 * (up.jitterMs + down.jitterMs));
}

LinkSimulator::LinkSimulator(const LinkSimulatorConfig& config) {
    // Four independent streams of fates from one seed: the datagrams' and the segments', each way.
    if (config.udpTarget != 0) {
        _datagrams =
            std::make_unique<DatagramRelay>(config.udpTarget, LinkFate(config.up, config.seed * 4 + 0),
                                            LinkFate(config.down, config.seed * 4 + 1));
        if (!_datagrams->ok()) _error = "no UDP port on 127.0.0.1";
    }
    if (config.tcpTarget != 0) {
        _streams = std::make_unique<StreamRelay>(config.tcpTarget, LinkFate(config.up, config.seed * 4 + 2),
                                                 LinkFate(config.down, config.seed * 4 + 3),
                                                 retransmitMs(config.up, config.down));
        if (!_streams->ok()) _error = "no TCP port on 127.0.0.1";
    }
    if (!_datagrams && !_streams) _error = "neither a UDP nor a TCP target";
}

void LinkSimulator::run(double seconds, const std::atomic<bool>& stop) {
    const double endMs = steadyNowMs() + seconds * 1000.0;
    std::vector<pollfd> fds;
    while (!stop) {
        double now = steadyNowMs();
        if (now >= endMs) return;
        // Rebuilt each round, because the relays gain and lose sockets between waits.
        fds.clear();
        std::size_t streamFirst = 0;
        if (_datagrams) _datagrams->watch(fds);
        if (_streams) {
            streamFirst = fds.size();
            _streams->watch(fds);
        }
        // Starting from the end of the run keeps the huge value of an empty queue from being
        // chosen.
        double next = endMs;
        if (_datagrams) next = std::min(next, _datagrams->nextDueMs());
        if (_streams) next = std::min(next, _streams->nextDueMs());
        // At most 50 ms, so that `stop` is seen soon; at least a tenth of a millisecond.
        const double waitMs = std::clamp(next - now, 0.1, 50.0);
        const timespec wait{0, static_cast<long>(waitMs * 1e6)};
        // An interrupted wait leaves every revents at 0, so the round goes on and sends what is
        // due without reading.
        if (ppoll(fds.data(), fds.size(), &wait, nullptr) < 0 && errno != EINTR) return;
        // The wait may have taken up to 50 ms or more, so arrivals need a fresh time.
        now = steadyNowMs();
        if (_datagrams) {
            // Reading before sending lets a datagram with no delay leave in the same round.
            _datagrams->handle(fds, 0, now);
            _datagrams->sendDue(now);
        }
        if (_streams) _streams->handle(fds, streamFirst, now);
    }
}

std::string LinkSimulator::summary() const {
    std::string out;
    const auto direction = [&](const char* name, const LinkCounts& c) {
        out += fmt::format(" {}: packets={} lost={} duplicated={} delivered={} bytes={}", name, c.packets,
                           c.lost, c.duplicated, c.delivered, c.bytes);
    };
    if (_datagrams) {
        direction("udp up", _datagrams->upCounts());
        direction("udp down", _datagrams->downCounts());
    }
    if (_streams) {
        direction("tcp up", _streams->upCounts());
        direction("tcp down", _streams->downCounts());
    }
    // Each part starts with a space, so the first one is cut off. The empty case is kept apart
    // because substr(1) would throw on it.
    return out.empty() ? out : out.substr(1);
}

}  // namespace zt::linksim
