#pragma once
// The room server's UDP listener (ENet): accepts connections, checks the protocol version that each
// connection request carries, and feeds what arrives to a RoomHost, which answers through this
// listener's PeerSink side. The host may drive other listeners beside this one.
#include "platform/core/Result.h"
#include "platform/sockets/EnetLibrary.h"
#include "server/core/RoomHost.h"
#include "server/listen/EnetBacklog.h"

#include <string>
#include <unordered_map>

struct _ENetHost;
struct _ENetPeer;
struct _ENetEvent;

namespace zt::net {

struct EnetListenerConfig {
    std::string bind = "127.0.0.1";  ///< address to listen on; IPv4; "0.0.0.0" for every interface
    uint16_t port = 0;               ///< 0: any free port (see port())
    /// ENet peer slots. A few above the host's connection limit, so that a connection over it can still
    /// be told "server full". Range 1 to 4095 (ENet's own limit). Every turn walks all of them, so no
    /// more than needed.
    std::size_t slots = 4095;
    /// Shares the port with the server's other UDP listeners (SO_REUSEPORT): the kernel gives each
    /// member's address to one of them, always the same, so each host's walk over its peer slots
    /// covers only its share of the members. The kernel lets only sockets of the same user join a
    /// shared port; the server refuses a port already in use before it opens its hosts.
    bool sharePort = false;
    /// Largest message accepted, in bytes; larger ones are dropped by ENet before reassembly.
    std::size_t maxMessageBytes = DecodeLimits{}.maxBytes;
    /// Silence after which a connection is lost, in milliseconds: checked every 100 ms, so a silent
    /// member is gone about this long after its last datagram.
    uint32_t timeoutMs = 10000;
    /// Bytes of messages a connection has not taken (queued, or sent and not acknowledged) above which it
    /// is closed (overLimit): the WebSocket listener's maxBacklogBytes.
    std::size_t maxBacklogBytes = 512 * 1024;
    /// Age of the oldest reliable message a connection has not acknowledged above which it is closed
    /// (overLimit), in milliseconds: the WebSocket listener's maxBacklogMs.
    uint32_t maxBacklogMs = 10000;
};

struct EnetListenerStats {
    uint64_t backlogClosed = 0;  ///< connections closed over what they had not taken
};

class EnetListener final : public PeerSink {
  public:
    /// Listens at once; fails with a message when the address is unusable or taken.
    static Result<std::unique_ptr<EnetListener>> open(RoomHost& host, const EnetListenerConfig& config);
    ~EnetListener() override;
    EnetListener(const EnetListener&) = delete;
    EnetListener& operator=(const EnetListener&) = delete;

    /// The bound port (the chosen one when the configured port was 0).
    uint16_t port() const { return _port; }
    /// The socket, for a loop that waits on several listeners at once.
    int socketHandle() const;
    /// Connections open now, closing ones included.
    std::size_t connections() const { return _peers.size(); }
    EnetListenerStats stats() const { return _stats; }

    /// Sends what is queued, waits up to `waitMs` for traffic, handles everything that has arrived and
    /// queues the host's replies. Call it again at once (with any wait): its first act is to send them.
    void service(int waitMs);

    /// Sends what was queued since the last send, if anything was: for a loop that waits on several
    /// listeners, so that replies made in this turn do not wait for the next one.
    void sendQueued();

    void deliver(std::span<const PeerId> peers, const SharedBytes& bytes, Delivery delivery) override;
    void closeAfterDelivery(PeerId peer, DisconnectCause cause) override;
    void transmit() override;

  private:
    EnetListener(RoomHost& host, const EnetListenerConfig& config);
    void handle(_ENetEvent& event);
    /// Looks at every connection's silence and backlog, a few times a second.
    void sweep();
    /// Drops the members silent for longer than the time-out, as lost connections.
    void dropSilent(uint32_t now);
    /// Closes the members that hold more than their backlog allows, or have held a message too long.
    void dropBackedUp(uint32_t now);
    /// Ends an admitted connection now, telling the member and the host `cause`.
    void drop(PeerId id, DisconnectCause cause);
    /// Milliseconds since the member's last message or acknowledgement.
    uint32_t silenceOf(PeerId id, const _ENetPeer& peer, uint32_t now) const;
    void logSilence(PeerId id, const _ENetPeer& peer, uint32_t quietMs) const;

    RoomHost& _host;
    EnetListenerConfig _config;
    enet::LibraryToken _library;
    _ENetHost* _enet = nullptr;
    uint16_t _port = 0;
    std::unordered_map<PeerId, _ENetPeer*> _peers;
    std::unordered_map<PeerId, DisconnectCause> _closing;  ///< closed by us, cause as told
    std::unordered_map<PeerId, uint32_t> _heardAt;         ///< ENet's clock at each member's last message
    std::unordered_map<PeerId, enet::ReliableAges> _ages;  ///< of members with reliable messages pending
    EnetListenerStats _stats;
    uint32_t _lastSweep = 0;
    bool _inService = false;
    bool _queued = false;  ///< something waits for the next send
};

}  // namespace zt::net
