#pragma once
// The game's connection to a room server over UDP (ENet). Requests of `Delivery::reliable` go on a
// reliable ordered channel, observed-stream records on an unreliable sequenced one. The connection
// request carries the protocol version; the server's refusal or closing comes back with its cause,
// and a server that falls silent for `NetSettings::timeoutMs` ends the connection with cause timeout.
// Each send goes on the wire at once; poll() never waits.
#include "platform/net/NetTransport.h"
#include "platform/sockets/EnetLibrary.h"

struct _ENetHost;
struct _ENetPeer;

namespace zt::net {

class EnetTransport final : public NetTransport {
  public:
    EnetTransport();
    ~EnetTransport() override;
    EnetTransport(const EnetTransport&) = delete;
    EnetTransport& operator=(const EnetTransport&) = delete;

    void open(const NetSettings& settings) override;
    void close() override;
    bool send(const Request& request) override;
    void poll(std::vector<TransportEvent>& out) override;
    TransportStats stats() const override;

  private:
    void fail(DisconnectCause cause);
    void release();
    /// Whether the server has sent nothing for longer than the time-out (logged when so).
    bool silent();

    enet::LibraryToken _library;
    _ENetHost* _host = nullptr;
    _ENetPeer* _peer = nullptr;
    bool _connected = false;
    uint32_t _timeoutMs = 10000;
    uint32_t _heardAt = 0;      ///< ENet's clock when a datagram last came from the server
    uint32_t _packetsSeen = 0;  ///< the host's count of received datagrams at that time
    DisconnectCause _pendingFailure = DisconnectCause::none;
    DecodeLimits _limits;
    TransportStats _previous;  ///< totals of the connections before this one
};

}  // namespace zt::net
