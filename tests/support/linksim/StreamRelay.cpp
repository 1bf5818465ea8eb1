/*
 * Relays TCP connections to one target port, delaying the bytes without losing or reordering them.
 * Each accepted member is paired with a new connection to the target, and two pipes carry the two
 * directions. read() cuts the incoming bytes into segments and gives each a release time, and
 * write() sends those whose time has come. handle() expects the list built by the preceding
 * watch(), with the listening socket first and then two entries per connection, and it finishes
 * with sendDue(), which also removes connections that are over.
 */
#include "support/linksim/StreamRelay.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>

#include "support/linksim/LoopbackSocket.h"

namespace zt::linksim {

namespace {

/// The receive buffer of the socket towards the target (the kernel doubles it).
constexpr int kTargetReceiveBuffer = 4096;

}  // namespace

StreamRelay::StreamRelay(uint16_t target, LinkFate up, LinkFate down, double retransmitMs)
    : _target(target), _up(std::move(up)), _down(std::move(down)), _retransmitMs(retransmitMs) {
    _listen = boundLoopbackSocket(SOCK_STREAM);
    if (_listen >= 0) _port = localPort(_listen);
}

StreamRelay::~StreamRelay() {
    for (const auto& c : _connections) {
        close(c->member);
        close(c->target);
    }
    if (_listen >= 0) close(_listen);
}

void StreamRelay::watch(std::vector<pollfd>& fds) const {
    fds.push_back({_listen, POLLIN, 0});
    for (const auto& c : _connections) {
        // Each socket is read for one pipe and written for the other.
        const auto events = [](const Pipe& reading, const Pipe& writing) {
            short e = 0;
            // A full queue stops the reading, so the kernel's buffers fill up and TCP slows the
            // sender down.
            if (!reading.readEnded && reading.queue.size() < windowSegments) e |= POLLIN;
            if (writing.blocked) e |= POLLOUT;
            return e;
        };
        fds.push_back({c->member, events(c->up, c->down), 0});
        fds.push_back({c->target, events(c->down, c->up), 0});
    }
}

void StreamRelay::accept() {
    for (;;) {
        // The flags are given here because on Linux an accepted socket does not inherit them from
        // the listening one.
        const int member = accept4(_listen, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (member < 0) return;
        const int target = _connections.size() < maxConnections
                               ? connectedLoopbackSocket(SOCK_STREAM, _target, kTargetReceiveBuffer)
                               : -1;
        if (target < 0) {
            close(member);  // nobody behind the link: the member sees its connection end
            continue;
        }
        auto c = std::make_unique<Connection>();
        c->member = member;
        c->target = target;
        // The pipes cross: `up` reads from the member and writes to the target, `down` does the
        // reverse.
        c->up.from = c->down.to = member;
        c->up.to = c->down.from = target;
        _connections.push_back(std::move(c));
    }
}

void StreamRelay::read(Pipe& pipe, bool towardTarget, double nowMs, Connection& c) {
    LinkCounts& counts = towardTarget ? _upCounts : _downCounts;
    LinkFate& fate = towardTarget ? _up : _down;
    while (!pipe.readEnded && pipe.queue.size() < windowSegments) {
        Segment s;
        s.bytes.resize(segmentBytes);
        const ssize_t n = recv(pipe.from, s.bytes.data(), s.bytes.size(), 0);
        if (n == 0) {
            // The end is only noted here; write() passes it on once the queued segments have gone
            // out.
            pipe.readEnded = true;
        } else if (n < 0) {
            if (errno != EAGAIN && errno != EWOULDBLOCK) c.broken = true;
            return;
        } else {
            s.bytes.resize(static_cast<std::size_t>(n));
            ++counts.packets;
            const double arrival = fate.segment(_retransmitMs);
            // A resend shows only as lateness. With delay 75, jitter 20 and a resend time of
            // 267.5, an unlost segment takes at most 95 ms, while one lost once takes at least
            // 267.5 + 55 = 322.5 ms. A segment counts once however often it was resent.
            if (arrival > fate.conditions().delayMs + fate.conditions().jitterMs) ++counts.lost;
            // In order: never before the segment ahead of it.
            s.releaseMs = std::max(pipe.queue.empty() ? 0.0 : pipe.queue.back().releaseMs, nowMs + arrival);
            // Release times never decrease along the queue, which is why write() and nextDueMs()
            // need to look only at the front. One late segment therefore holds back all those
            // behind it: after one due at 1350 ms, a segment drawn for 1080 also waits until 1350.
            pipe.queue.push_back(std::move(s));
        }
    }
}

void StreamRelay::write(Pipe& pipe, bool towardTarget, double nowMs, Connection& c) {
    LinkCounts& counts = towardTarget ? _upCounts : _downCounts;
    // Cleared for each attempt and set again when the socket takes no more. While it is set,
    // watch() asks for POLLOUT and nextDueMs() passes over the pipe.
    pipe.blocked = false;
    while (!pipe.queue.empty() && pipe.queue.front().releaseMs <= nowMs) {
        Segment& s = pipe.queue.front();
        // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE
        // that would end the process.
        const ssize_t n = send(pipe.to, s.bytes.data() + s.sent, s.bytes.size() - s.sent, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                pipe.blocked = true;
            else
                c.broken = true;
            return;
        }
        s.sent += static_cast<std::size_t>(n);
        // The segment stays at the front with its offset kept: if 600 of 1000 bytes were taken,
        // the next call sends the remaining 400. It counts as delivered only when it is complete.
        if (s.sent < s.bytes.size()) {
            pipe.blocked = true;
            return;
        }
        ++counts.delivered;
        counts.bytes += s.bytes.size();
        pipe.queue.pop_front();
    }
    if (pipe.readEnded && pipe.queue.empty() && !pipe.writeShut) {
        shutdown(pipe.to, SHUT_WR);  // the end of the stream travels behind its last byte
        pipe.writeShut = true;
    }
}

void StreamRelay::handle(const std::vector<pollfd>& fds, std::size_t first, double nowMs) {
    if (fds[first].revents & POLLIN) accept();
    // Connections accepted just above have no entries in `fds` yet, and the bound on the index
    // leaves them out until the next watch().
    for (std::size_t i = 0; i < _connections.size() && first + 2 + 2 * i < fds.size(); ++i) {
        Connection& c = *_connections[i];
        const short memberEvents = fds[first + 1 + 2 * i].revents;
        const short targetEvents = fds[first + 2 + 2 * i].revents;
        if (memberEvents & (POLLIN | POLLHUP | POLLERR)) read(c.up, true, nowMs, c);
        if (targetEvents & (POLLIN | POLLHUP | POLLERR)) read(c.down, false, nowMs, c);
    }
    sendDue(nowMs);
}

void StreamRelay::sendDue(double nowMs) {
    for (const auto& c : _connections) {
        write(c->up, true, nowMs, *c);
        write(c->down, false, nowMs, *c);
    }
    closeFinished();
}

void StreamRelay::closeFinished() {
    // Must run after handle() has finished its loop, since erasing shifts the indexes that match
    // `fds`. A broken connection goes at once along with what it had queued; otherwise both
    // directions must have passed on their end, so a member that stops sending can still receive
    // the rest of the reply.
    std::erase_if(_connections, [](const std::unique_ptr<Connection>& c) {
        const bool done = c->broken || (c->up.writeShut && c->down.writeShut);
        if (done) {
            close(c->member);
            close(c->target);
        }
        return done;
    });
}

// Blocked pipes are left out because their front segment is already overdue and would cut every
// wait to the minimum; POLLOUT wakes the loop for them instead.
double StreamRelay::nextDueMs() const {
    double next = std::numeric_limits<double>::max();
    for (const auto& c : _connections)
        for (const Pipe* p : {&c->up, &c->down})
            if (!p->queue.empty() && !p->blocked) next = std::min(next, p->queue.front().releaseMs);
    return next;
}

}  // namespace zt::linksim
