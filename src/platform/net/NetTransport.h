#pragma once
// The connection behind a NetClient: the network in the game, a room in this process offline, the
// in-memory hub in tests. A transport moves whole messages; it never interprets them. Single-threaded: every
// call comes from the client's thread, and received messages wait in the transport until poll().
#include "platform/wire/DefaultPorts.h"
#include "platform/wire/Protocol.h"

#include <string>
#include <vector>

namespace zt::net {

/// Where and how a client connects.
struct NetSettings {
    std::string appId = "zintar";  ///< the application; with the game version it keeps players apart
    std::string host = "127.0.0.1";
    uint16_t port = kDefaultPort;  ///< UDP port of the room service, 1 to 65535 (its TCP port with webSocket)
    /// Reach the service by WebSocket (ws://HOST:PORT) rather than UDP. The browser always does.
    bool webSocket = false;
    /// How long connecting may take before it fails (cause timeout), in milliseconds; the network
    /// transport holds it to 100 to 600000.
    double connectTimeoutMs = 5000;
    /// A connection that hears nothing from the other side for this long is lost (cause timeout), in
    /// milliseconds; the network transport holds it to 100 to 600000.
    double timeoutMs = 10000;
    /// Observed-stream records written for each owned view, per second; below 1 is taken as 1.
    int serializationRate = 10;
    /// How often the shared clock is re-measured, in milliseconds; above 0.
    double clockSyncIntervalMs = 2000;
};

struct TransportEvent {
    enum class Kind { connected, message, disconnected };
    Kind kind = Kind::message;
    ServerMessage message;                          ///< for `message`
    DisconnectCause cause = DisconnectCause::none;  ///< for `disconnected`
};

/// What a transport has carried, for diagnostics and load figures. Totals over every connection.
struct TransportStats {
    uint64_t bytesIn = 0;    ///< as received on the wire, headers of the transport included
    uint64_t bytesOut = 0;   ///< as sent on the wire, headers of the transport included
    double roundTripMs = 0;  ///< latest estimate; 0 when unknown
};

class NetTransport {
  public:
    virtual ~NetTransport() = default;
    /// Starts connecting. Exactly one `connected` or `disconnected` event follows through poll().
    virtual void open(const NetSettings& settings) = 0;
    /// Ends the connection at once; no further events arrive for it.
    virtual void close() = 0;
    /// Sends one request (only between `connected` and the end of the connection). True when the
    /// transport took it (it may still be lost with the connection); false when it was dropped (no
    /// connection, or the transport could not take it), the reason logged by the transport where there
    /// is one beyond "not connected".
    [[nodiscard]] virtual bool send(const Request& request) = 0;
    /// Appends what arrived since the last call, in order.
    virtual void poll(std::vector<TransportEvent>& out) = 0;
    virtual TransportStats stats() const { return {}; }
    /// A transport to a room in this process answers within the call that sent: its answers are in the
    /// next poll() at once, so the client takes them before it returns.
    virtual bool answersAtOnce() const { return false; }
};

}  // namespace zt::net
