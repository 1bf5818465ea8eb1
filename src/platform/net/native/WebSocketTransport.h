#pragma once
// The desktop's connection to a room server over WebSocket (ws://HOST:PORT/zintar/<protocol version>),
// for networks that let TCP through and not UDP. One encoded request in each binary message. The
// server's closing comes back with its cause (close status 4000 + cause); a connection that cannot be
// made within `NetSettings::connectTimeoutMs` ends with connectFailed, one that hears nothing for
// `timeoutMs` with timeout. While the socket holds more than a few kilobytes the server has not
// acknowledged, stream records wait, the newest of each view kept (StreamBacklog), so a stalled
// connection sends today's state once it moves again rather than everything it missed. poll() never
// waits.
#include "platform/net/NetTransport.h"
#include "platform/net/StreamBacklog.h"
#include "platform/sockets/WebSocketPeer.h"

#include <deque>
#include <memory>

struct lws;
struct lws_context;

namespace zt::net {

class WebSocketTransport final : public NetTransport, private websocket::ContextOwner {
  public:
    WebSocketTransport() = default;
    ~WebSocketTransport() override;
    WebSocketTransport(const WebSocketTransport&) = delete;
    WebSocketTransport& operator=(const WebSocketTransport&) = delete;

    void open(const NetSettings& settings) override;
    void close() override;
    bool send(const Request& request) override;
    void poll(std::vector<TransportEvent>& out) override;
    TransportStats stats() const override;

    /// Stream records replaced by newer ones while the socket was backed up, since the start.
    uint64_t supersededRecords() const { return _backlog.superseded(); }

  private:
    int handle(lws* wsi, int reason, void* session, void* in, std::size_t len) override;
    void received(const void* in, std::size_t len);
    int writeable();
    bool backedUp() const;
    void end(DisconnectCause cause);
    void release();

    lws_context* _context = nullptr;
    lws* _wsi = nullptr;
    bool _connected = false;
    bool _closing = false;  ///< close() asked for the connection's end
    bool _held = false;     ///< waiting for the socket's backlog to shrink
    uint16_t _closeStatus = 0;
    double _openedAtMs = 0;
    double _lastHeardMs = 0;
    double _connectTimeoutMs = 5000;
    double _timeoutMs = 10000;
    DecodeLimits _limits;
    websocket::MessageAssembler _incoming{_limits.maxBytes};
    websocket::MessageWriter _writer;
    std::deque<Bytes> _queue;
    std::size_t _queuedBytes = 0;
    StreamBacklog _backlog;
    std::vector<TransportEvent> _events;
    TransportStats _stats;
};

}  // namespace zt::net
