#pragma once
// Several NetClients in one process, connected through a real RoomCore. Every request and every reply
// is encoded to bytes and decoded again, exactly as on the network, so multi-member tests exercise the
// wire format too. Time is a virtual clock that the test advances; an optional one-way latency delays
// every message by that much of it. Deterministic: the order of calls decides everything. Offline play's
// local room is one of these too, on the client's clock.
#include "platform/net/NetClient.h"
#include "server/core/RoomCore.h"

#include <memory>
#include <string>

namespace zt::net {

class MemoryHub {
  public:
    explicit MemoryHub(RoomCoreConfig config = {});
    /// A hub on `clock` instead of a virtual clock of its own: a room in this process for a client on
    /// that clock (advance() does nothing then).
    MemoryHub(RoomCoreConfig config, TimeSource clock);
    /// Clients still connected see their connection end (serverShutdown) at their next service().
    ~MemoryHub();
    MemoryHub(const MemoryHub&) = delete;
    MemoryHub& operator=(const MemoryHub&) = delete;

    /// A transport into this hub; it may outlive the hub.
    std::unique_ptr<NetTransport> makeTransport();
    /// A client on a new transport of this hub, timed by the hub's clock. Not yet connected.
    std::unique_ptr<NetClient> makeClient(std::string nickname = {});

    /// The virtual clock, in milliseconds.
    double nowMs() const;
    void advance(double ms);
    TimeSource clock() const;
    /// One-way delay of every message from now on (default 0).
    void latencyMs(double oneWay);

    /// Hands the room core every request that has arrived by now and queues the replies. Clients do
    /// this from service(); tests need not call it.
    void pump();
    /// The client's connection drops as a lost network would end it: the room sees the member go, the
    /// client hears a timeout.
    void drop(const NetClient& client);
    /// The core's peer id of a client made by this hub (0 if it is not connected here).
    PeerId peerOf(const NetClient& client) const;

    RoomCore& core();

    struct Stats {
        uint64_t requests = 0;
        uint64_t requestBytes = 0;
        uint64_t messages = 0;  ///< deliveries: a message to three peers counts three times
        uint64_t messageBytes = 0;
    };
    Stats stats() const;

    struct State;  // shared with the transports

  private:
    std::shared_ptr<State> _state;
};

}  // namespace zt::net
