#pragma once
// The room server's WebSocket listener (browsers, and desktops that choose it): accepts connections on
// ws://HOST:PORT/zintar/<protocol version>, carries one encoded message in each binary WebSocket
// message, and feeds them to the same RoomHost as the UDP listener, so rooms, rules and quotas are one.
//
// TCP delivers everything in order, so a connection that falls behind (a lost segment holds all behind
// it, a slow phone) would otherwise replay every old stream record before the newest. Each connection
// therefore keeps its own queue: while the socket holds more than `backedUpBytes` not yet acknowledged,
// messages wait here, reliable ones in order and never dropped, and a waiting stream record is dropped
// once a newer one supersedes it (StreamKey), so the connection catches up on the newest state. A
// connection whose queue holds more than `maxBacklogBytes`, or whose oldest waiting message is older
// than `maxBacklogMs`, is closed with cause overLimit: a reader that stopped reading costs a bounded
// amount of memory.
//
// Endings carry the cause as the close status 4000 + cause, with its name as the reason. A wrong or
// missing version in the path: protocolMismatch, right after the upgrade. A text message:
// protocolMismatch. A message over `maxMessageBytes`: overLimit. Silence for `timeoutMs`: timeout.
#include "platform/core/Result.h"
#include "platform/sockets/WebSocketPeer.h"
#include "server/core/RoomHost.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct lws;
struct lws_context;
struct lws_vhost;

namespace zt::net {

struct WebSocketListenerConfig {
    std::string bind = "127.0.0.1";  ///< IPv4 address to listen on; "0.0.0.0" for every interface
    uint16_t port = 0;               ///< 0: any free port (see port())
    /// Connections the listener keeps sockets for, those being refused included.
    std::size_t maxConnections = 4000;
    /// Largest message accepted, in bytes; a larger one ends the connection (overLimit).
    std::size_t maxMessageBytes = DecodeLimits{}.maxBytes;
    /// Silence after which a connection is lost, in milliseconds.
    uint32_t timeoutMs = 10000;
    /// Time a new connection has to complete its upgrade, in milliseconds (rounded up to seconds).
    uint32_t handshakeTimeoutMs = 5000;
    /// Bytes in the socket not yet acknowledged by the other side above which messages wait in the
    /// listener's queue. About half a second of a full room's stream records.
    std::size_t backedUpBytes = 8 * 1024;
    /// Bytes waiting in the listener's queue above which the connection is closed (overLimit).
    std::size_t maxBacklogBytes = 512 * 1024;
    /// Age of the oldest waiting message above which the connection is closed (overLimit).
    uint32_t maxBacklogMs = 10000;
    /// Whether waiting stream records are dropped once superseded (off only to measure what it buys).
    bool dropSuperseded = true;
};

struct WebSocketListenerStats {
    uint64_t supersededRecords = 0;  ///< waiting stream records dropped for newer ones
    uint64_t backlogClosed = 0;      ///< connections closed over their backlog
};

class WebSocketListener final : public PeerSink, private websocket::ContextOwner {
  public:
    /// Listens at once; fails with a message when the address is unusable or taken.
    static Result<std::unique_ptr<WebSocketListener>> open(RoomHost& host,
                                                           const WebSocketListenerConfig& config);
    ~WebSocketListener() override;
    WebSocketListener(const WebSocketListener&) = delete;
    WebSocketListener& operator=(const WebSocketListener&) = delete;

    uint16_t port() const { return _port; }
    /// Sockets open now: admitted, refused and closing ones.
    std::size_t connections() const { return _connections.size(); }
    /// Admitted connections open now.
    std::size_t members() const { return _peers.size(); }
    WebSocketListenerStats stats() const { return _stats; }

    /// Makes turn() end its wait also when `fd` (another listener's socket) has something to read. The
    /// listener waits on a duplicate of it; the caller keeps and closes its own.
    bool watch(int fd);
    /// Waits up to `atMostMs` for traffic on its own sockets and the watched ones, handles what is ready
    /// on its own, and flushes the host. A watched socket's traffic is the caller's to handle after.
    void turn(int atMostMs);

    void deliver(std::span<const PeerId> peers, const SharedBytes& bytes, Delivery delivery) override;
    void deliverStream(std::span<const PeerId> peers, const SharedBytes& bytes,
                       const SharedStreamKey& key) override;
    void closeAfterDelivery(PeerId peer, DisconnectCause cause) override;
    Carrier carrier() const override { return Carrier::webSocket; }

  private:
    struct Waiting {
        SharedBytes bytes;
        SharedStreamKey stream;  ///< set for stream records
        double since = 0;
    };
    struct Connection {
        lws* wsi = nullptr;
        PeerId id = 0;  ///< 0: never admitted (refused)
        std::string from;
        std::deque<Waiting> queue;
        std::size_t queuedBytes = 0;
        websocket::MessageAssembler incoming;  ///< the message being received
        double lastHeardMs = 0;
        bool held = false;  ///< waiting for the socket's backlog to shrink
        bool closing = false;
        bool peerClosed = false;
        DisconnectCause cause = DisconnectCause::none;
    };

    WebSocketListener(RoomHost& host, const WebSocketListenerConfig& config);
    int handle(lws* wsi, int reason, void* session, void* in, std::size_t len) override;
    void established(lws* wsi, Connection** slot);
    int received(Connection& c, const void* in, std::size_t len);
    int writeable(Connection& c);
    void closed(Connection** slot);
    void enqueue(Connection& c, const SharedBytes& bytes, const SharedStreamKey& stream);
    /// Ends the connection with `cause`: at once when it has nothing left to send, else after that.
    void end(Connection& c, DisconnectCause cause, bool dropQueue);
    bool backedUp(const Connection& c) const;
    void sweep(double now);

    RoomHost& _host;
    WebSocketListenerConfig _config;
    lws_context* _context = nullptr;
    lws_vhost* _vhost = nullptr;
    uint16_t _port = 0;
    struct Wake;
    std::unique_ptr<Wake> _wake;  ///< the timer that ends a turn's wait
    std::unordered_map<lws*, std::unique_ptr<Connection>> _connections;
    std::unordered_map<PeerId, Connection*> _peers;
    websocket::MessageWriter _writer;
    double _lastSweepMs = 0;
    bool _destroying = false;
    WebSocketListenerStats _stats;
};

}  // namespace zt::net
