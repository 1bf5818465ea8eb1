#pragma once
// The browser page's connection to a room server: a WebSocket (the page can open no UDP socket),
// through the page's small socket library (web/library.js). Every binary WebSocket message carries one
// encoded message. The server's close status names the cause of an ending; a connection that the
// server never opened, or that ended without a cause, fails as the ENet transport's would
// (connectFailed before the open, timeout after), and so does one that hears nothing from the server
// for `NetSettings::timeoutMs` while the game runs.
//
// The connection runs over TCP: one lost segment holds up everything behind it. While the connection
// is backed up (more than kBackedUpBytes waiting in the page's send buffer, or a clock ping overdue),
// observed-stream records are held back, newest of each view kept, and go out together once a round
// trip (at each pong) and when it clears; reliable requests always go out at once, in order.
//
// The page shows how the link does (web/library.js keeps it as Module.zintarNet, renewed every few
// seconds): the round trip of the clock pings and the delay of stream records (LinkFigures).
#include "platform/net/LinkFigures.h"
#include "platform/net/NetTransport.h"
#include "platform/net/StreamBacklog.h"

namespace zt::net {

class BrowserWebSocketTransport final : public NetTransport {
  public:
    /// Bytes waiting in the browser's send buffer above which the connection counts as backed up: a
    /// member writes a few kilobytes of stream records a second, so this is seconds of them.
    static constexpr double kBackedUpBytes = 8 * 1024;
    /// A clock ping unanswered for longer than this (or four of the link's quickest round trips, if
    /// longer), or the latest answered that late, also counts as backed up: the browser takes bytes
    /// into its network stack long before they leave, so on a slow way up the send buffer stays nearly
    /// empty while the server hears the page ever later.
    static constexpr double kPingOverdueMs = 1000;

    BrowserWebSocketTransport() = default;
    ~BrowserWebSocketTransport() override;
    BrowserWebSocketTransport(const BrowserWebSocketTransport&) = delete;
    BrowserWebSocketTransport& operator=(const BrowserWebSocketTransport&) = delete;

    void open(const NetSettings& settings) override;
    void close() override;
    bool send(const Request& request) override;
    void poll(std::vector<TransportEvent>& out) override;
    /// The round trip is the latest ping's, or how long the oldest unanswered one has waited if longer.
    TransportStats stats() const override;

  private:
    void end(DisconnectCause cause, std::vector<TransportEvent>& out);
    bool backedUp() const;
    /// False when the page's socket would not take them.
    bool sendBytes(const Bytes& bytes);
    void sendBacklog();
    void read(const Bytes& bytes, double arrivedMs, double nowMs, std::vector<TransportEvent>& out);
    void publishFigures(double nowMs);

    int _socket = 0;  ///< the page library's number for the socket; 0: none
    bool _open = false;
    DisconnectCause _pendingFailure = DisconnectCause::none;
    double _timeoutMs = 10000;
    double _lastHeardMs = 0;
    double _lastPollMs = 0;
    DecodeLimits _limits;
    StreamBacklog _backlog;
    TransportStats _stats;
    LinkFigures _figures;
    double _figuresAtMs = 0;
};

}  // namespace zt::net
