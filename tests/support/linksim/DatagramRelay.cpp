/*
 * Relays UDP datagrams between members and one target port on loopback, holding each until its
 * simulated delay is over. A caller collects descriptors with watch(), waits on them and passes
 * the same list to handle(), which reads everything waiting and queues it through schedule();
 * sendDue() then sends what has come due, and nextDueMs() tells how long the next wait may last.
 * Both directions share one queue ordered by due time. Flows are appended and never removed before
 * destruction, so an index into _flows stays valid in queued datagrams and matches the order of
 * watch().
 */
#include "support/linksim/DatagramRelay.h"

#include <sys/socket.h>
#include <unistd.h>

#include <limits>

#include "support/linksim/LoopbackSocket.h"

namespace zt::linksim {

namespace {

constexpr std::size_t kLargestDatagram = 65536;
constexpr std::size_t kNoFlow = std::numeric_limits<std::size_t>::max();

bool sameAddress(const sockaddr_in& a, const sockaddr_in& b) {
    return a.sin_addr.s_addr == b.sin_addr.s_addr && a.sin_port == b.sin_port;
}

}  // namespace

DatagramRelay::DatagramRelay(uint16_t target, LinkFate up, LinkFate down)
    : _target(target), _up(std::move(up)), _down(std::move(down)) {
    _listen = boundLoopbackSocket(SOCK_DGRAM);
    if (_listen >= 0) _port = localPort(_listen);
}

DatagramRelay::~DatagramRelay() {
    for (const Flow& f : _flows)
        close(f.upstream);
    if (_listen >= 0) close(_listen);
}

void DatagramRelay::watch(std::vector<pollfd>& fds) const {
    fds.push_back({_listen, POLLIN, 0});
    for (const Flow& f : _flows)
        fds.push_back({f.upstream, POLLIN, 0});
}

// Finds the member's flow by address and port, or opens one. A full table or a failed socket gives
// kNoFlow, and handle() then drops the datagram before it is counted.
std::size_t DatagramRelay::flowFor(const sockaddr_in& member) {
    for (std::size_t i = 0; i < _flows.size(); ++i)
        if (sameAddress(_flows[i].member, member)) return i;
    if (_flows.size() >= maxFlows) return kNoFlow;
    const int upstream = connectedLoopbackSocket(SOCK_DGRAM, _target);
    if (upstream < 0) return kNoFlow;
    _flows.push_back({member, upstream});
    return _flows.size() - 1;
}

void DatagramRelay::schedule(bool towardTarget, std::size_t flow, const uint8_t* data, std::size_t size,
                             double nowMs) {
    LinkCounts& counts = towardTarget ? _upCounts : _downCounts;
    ++counts.packets;
    // The fate is drawn even when the queue is full, so the number of draws does not depend on how
    // many datagrams are waiting.
    const std::vector<double> arrivals = (towardTarget ? _up : _down).datagram();
    if (arrivals.empty() || _due.size() >= maxWaiting) {
        ++counts.lost;
        return;
    }
    if (arrivals.size() > 1) ++counts.duplicated;
    // Each copy owns its bytes, because the next receive overwrites the buffer behind `data`. A
    // datagram read at 1000 ms with delays of 75 and 90 is queued for 1075 and 1090.
    for (double delay : arrivals)
        _due.push(Due{nowMs + delay, _order++, towardTarget, flow, std::vector<uint8_t>(data, data + size)});
}

void DatagramRelay::handle(const std::vector<pollfd>& fds, std::size_t first, double nowMs) {
    static thread_local std::vector<uint8_t> buffer(kLargestDatagram);
    if (fds[first].revents & POLLIN) {
        // Everything waiting, so that a burst is stamped with the time it came.
        for (;;) {
            sockaddr_in from{};
            socklen_t size = sizeof from;
            const ssize_t n =
                recvfrom(_listen, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &size);
            // Zero is an empty datagram and is relayed too; a negative result, normally an empty
            // socket, ends the loop.
            if (n < 0) break;
            const std::size_t flow = flowFor(from);
            if (flow != kNoFlow) schedule(true, flow, buffer.data(), static_cast<std::size_t>(n), nowMs);
        }
    }
    // Flows opened just now are not in `fds` yet: they are watched from the next wait on.
    for (std::size_t i = 0; i < _flows.size() && first + 1 + i < fds.size(); ++i) {
        if (!(fds[first + 1 + i].revents & POLLIN)) continue;
        for (;;) {
            const ssize_t n = recv(_flows[i].upstream, buffer.data(), buffer.size(), 0);
            if (n < 0) break;
            schedule(false, i, buffer.data(), static_cast<std::size_t>(n), nowMs);
        }
    }
}

void DatagramRelay::sendDue(double nowMs) {
    while (!_due.empty() && _due.top().atMs <= nowMs) {
        const Due& d = _due.top();
        const Flow& flow = _flows[d.flow];
        LinkCounts& counts = d.towardTarget ? _upCounts : _downCounts;
        const ssize_t n = d.towardTarget
                              ? send(flow.upstream, d.bytes.data(), d.bytes.size(), 0)
                              : sendto(_listen, d.bytes.data(), d.bytes.size(), 0,
                                       reinterpret_cast<const sockaddr*>(&flow.member), sizeof flow.member);
        // A full socket buffer drops the datagram, as a router's full queue does.
        if (n >= 0) {
            // Counts copies, so one duplicated datagram can give packets=1 and delivered=2.
            ++counts.delivered;
            counts.bytes += d.bytes.size();
        }
        // `d` refers to the top of the queue, so the pop has to wait until the send and the counts
        // are done with it.
        _due.pop();
    }
}

double DatagramRelay::nextDueMs() const {
    return _due.empty() ? std::numeric_limits<double>::max() : _due.top().atMs;
}

}  // namespace zt::linksim
