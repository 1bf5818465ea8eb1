#pragma once
// The TCP side of the link simulator. Each connection a member opens to its port gets one of its own
// to the target, and the bytes go both ways in segments of at most 1448 bytes. TCP hides loss,
// duplication and reordering from the two ends but not their cost, and so does this: a segment's
// delay is its direction's delay and jitter, a lost segment comes one resend time later (doubled when
// the resend is lost too), and no segment is handed on before the one ahead of it, so
// everything behind a lost segment waits for it.
//
// What sits in the simulator stands for bytes in flight on a real path, which the sender's kernel
// counts as not yet acknowledged: so it holds only a window of segments per direction, and its socket
// towards the target has a small receive buffer, and a sender that outruns the link backs up at its
// own end as it would on a real one.
#include <poll.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "support/linksim/LinkConditions.h"
#include "support/linksim/LinkCounts.h"

namespace zt::linksim {

class StreamRelay {
  public:
    StreamRelay(uint16_t target, LinkFate up, LinkFate down, double retransmitMs);
    ~StreamRelay();
    StreamRelay(const StreamRelay&) = delete;
    StreamRelay& operator=(const StreamRelay&) = delete;

    bool ok() const { return _listen >= 0; }
    uint16_t port() const { return _port; }

    void watch(std::vector<pollfd>& fds) const;
    void handle(const std::vector<pollfd>& fds, std::size_t first, double nowMs);
    void sendDue(double nowMs);
    double nextDueMs() const;

    const LinkCounts& upCounts() const { return _upCounts; }
    const LinkCounts& downCounts() const { return _downCounts; }

    static constexpr std::size_t segmentBytes = 1448;
    static constexpr std::size_t windowSegments = 32;
    static constexpr std::size_t maxConnections = 64;

  private:
    struct Segment {
        double releaseMs = 0;
        std::vector<uint8_t> bytes;
        std::size_t sent = 0;
    };
    struct Pipe {
        int from = -1;
        int to = -1;
        std::deque<Segment> queue;
        bool readEnded = false;
        bool writeShut = false;
        bool blocked = false;  ///< the receiving socket is full: wait until it can take more
    };
    struct Connection {
        int member = -1;
        int target = -1;
        Pipe up, down;
        bool broken = false;
    };

    void read(Pipe& pipe, bool towardTarget, double nowMs, Connection& c);
    void write(Pipe& pipe, bool towardTarget, double nowMs, Connection& c);
    void accept();
    void closeFinished();

    uint16_t _target;
    LinkFate _up, _down;
    double _retransmitMs;
    int _listen = -1;
    uint16_t _port = 0;
    std::vector<std::unique_ptr<Connection>> _connections;
    LinkCounts _upCounts, _downCounts;
};

}  // namespace zt::linksim
