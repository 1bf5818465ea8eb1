#pragma once
// The UDP side of the link simulator. Members send to its port; each member's address gets a socket
// of its own towards the target, so the target sees one peer per member, as without the simulator.
// Every datagram, either way, meets its direction's fate (LinkFate) and is sent when its delay is up.
#include <netinet/in.h>
#include <poll.h>

#include <cstdint>
#include <queue>
#include <vector>

#include "support/linksim/LinkConditions.h"
#include "support/linksim/LinkCounts.h"

namespace zt::linksim {

class DatagramRelay {
  public:
    DatagramRelay(uint16_t target, LinkFate up, LinkFate down);
    ~DatagramRelay();
    DatagramRelay(const DatagramRelay&) = delete;
    DatagramRelay& operator=(const DatagramRelay&) = delete;

    bool ok() const { return _listen >= 0; }
    uint16_t port() const { return _port; }

    /// The descriptors to wait on, appended to `fds`.
    void watch(std::vector<pollfd>& fds) const;
    /// Reads what `fds` (from `first` on, in watch() order) says is ready and schedules it.
    void handle(const std::vector<pollfd>& fds, std::size_t first, double nowMs);
    /// Sends every datagram whose time has come.
    void sendDue(double nowMs);
    /// When the next datagram is due; a huge value when none is waiting.
    double nextDueMs() const;

    const LinkCounts& upCounts() const { return _upCounts; }
    const LinkCounts& downCounts() const { return _downCounts; }

    /// Members at most: a flood of new source addresses cannot open sockets without end.
    static constexpr std::size_t maxFlows = 64;
    /// Datagrams waiting at most; beyond it new ones are dropped (and counted lost).
    static constexpr std::size_t maxWaiting = 20000;

  private:
    struct Flow {
        sockaddr_in member{};
        int upstream = -1;
    };
    struct Due {
        double atMs;
        uint64_t order;  ///< keeps equal times in arrival order
        bool towardTarget;
        std::size_t flow;
        std::vector<uint8_t> bytes;
    };
    struct Later {
        bool operator()(const Due& a, const Due& b) const {
            return a.atMs != b.atMs ? a.atMs > b.atMs : a.order > b.order;
        }
    };

    std::size_t flowFor(const sockaddr_in& member);
    void schedule(bool towardTarget, std::size_t flow, const uint8_t* data, std::size_t size, double nowMs);

    uint16_t _target;
    LinkFate _up, _down;
    int _listen = -1;
    uint16_t _port = 0;
    std::vector<Flow> _flows;
    std::priority_queue<Due, std::vector<Due>, Later> _due;
    uint64_t _order = 0;
    LinkCounts _upCounts, _downCounts;
};

}  // namespace zt::linksim
