/*
 * Runs one client WebSocket connection on a libwebsockets context that is driven only from the
 * owner's own calls. open() starts the connection, send() queues encoded requests, and poll()
 * services the context, which calls back into handle(). Those callbacks write the queue out
 * through writeable(), decode input through received() and append to _events, which poll() hands
 * over at its end. Stream records wait in _backlog while the server is slow to acknowledge, and
 * poll() restarts writing once that clears. Failures in open() and send() also go into _events, so
 * the caller learns of them at the next poll().
 */
#include "platform/net/native/WebSocketTransport.h"

#include "platform/core/Log.h"
#include "platform/sockets/LwsLibrary.h"
#include "platform/sockets/WebSocketPeer.h"
#include "platform/wire/WebSocketClose.h"

#include <libwebsockets.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>

namespace zt::net {

namespace {

/// Bytes the server has not acknowledged above which stream records wait (about a second of them).
constexpr std::size_t kBackedUpBytes = 4 * 1024;
/// Bytes of reliable messages waiting above which the connection is given up as stuck.
constexpr std::size_t kMaxQueuedBytes = 1024 * 1024;
/// How long close() lets the closing handshake go out before the socket is dropped.
constexpr double kCloseGraceMs = 100;
/// Rough WebSocket framing per message, for the transport's figures.
constexpr std::size_t kFrameBytes = 6;

// Milliseconds on the steady clock, so setting the system time cannot trigger or delay a time-out.
// Only differences between two readings mean anything.
double nowMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// Can take up to kCloseGraceMs while connected, since close() lets the closing handshake go out.
WebSocketTransport::~WebSocketTransport() {
    close();
}

void WebSocketTransport::open(const NetSettings& settings) {
    // Also drops events of the former connection that were not yet polled, so they cannot be taken
    // for the new one's.
    close();
    websocket::routeLibraryLog();
    _connectTimeoutMs = std::clamp(settings.connectTimeoutMs, 100.0, 600000.0);
    _timeoutMs = std::clamp(settings.timeoutMs, 100.0, 600000.0);
    lws_context_creation_info info{};
    info.port = CONTEXT_PORT_NO_LISTEN;
    info.protocols = websocket::protocols();
    // The library keeps this as void*, so the conversion to the base comes first: with two base
    // classes the ContextOwner part may lie at another address than the object.
    info.user = static_cast<websocket::ContextOwner*>(this);
    info.uid = -1;
    info.gid = -1;
    info.fd_limit_per_thread = 8;
    info.count_threads = 1;
    // Whole seconds, at least 1: 2500 ms becomes 2, and 100 ms becomes 1 rather than 0. poll()
    // measures the connect time-out itself in milliseconds.
    info.timeout_secs = static_cast<unsigned>(std::max(1.0, _connectTimeoutMs / 1000.0));
    _context = lws_create_context(&info);
    if (!_context) {
        log::warn("net: no WebSocket context for the connection");
        _events.push_back({TransportEvent::Kind::disconnected, {}, DisconnectCause::transportError});
        return;
    }
    const std::string path = "/zintar/" + std::to_string(kProtocolVersion);
    lws_client_connect_info connect{};
    connect.context = _context;
    connect.address = settings.host.c_str();
    connect.port = settings.port;
    connect.path = path.c_str();
    connect.host = settings.host.c_str();
    connect.origin = settings.host.c_str();
    connect.local_protocol_name = "zintar";
    // The library stores the handle here while the connection is still being made. _wsi set with
    // _connected false is thus the connecting state, which poll() times.
    connect.pwsi = &_wsi;
    _openedAtMs = nowMs();
    _lastHeardMs = _openedAtMs;
    if (!lws_client_connect_via_info(&connect) && _events.empty()) {
        // An address that does not resolve, or no socket: the connection error may already have come.
        log::warn("net: cannot connect to ws://{}:{}", settings.host, settings.port);
        release();
        _events.push_back({TransportEvent::Kind::disconnected, {}, DisconnectCause::connectFailed});
    }
}

// Returns to the unconnected state but leaves _events and _stats alone: pending events still reach
// poll(), and the byte totals run on across connections.
void WebSocketTransport::release() {
    if (_context) {
        lws_context* context = _context;
        _context = nullptr;  // the callbacks during the destruction change nothing
        lws_context_destroy(context);
    }
    _wsi = nullptr;
    _connected = false;
    _closing = false;
    _held = false;
    _closeStatus = 0;
    _queue.clear();
    _queuedBytes = 0;
    // The records taken are thrown away, so none from this connection goes out on the next.
    _backlog.take();
    _incoming = websocket::MessageAssembler(_limits.maxBytes);
}

void WebSocketTransport::close() {
    if (_wsi && _connected) {
        // The server hears of it at once rather than after its timeout.
        _closing = true;
        lws_callback_on_writable(_wsi);
        const double giveUpAt = nowMs() + kCloseGraceMs;
        while (_wsi && _context && nowMs() < giveUpAt)
            lws_service(_context, -1);
    }
    release();
    _events.clear();
}

// Releases first and then adds the event. With _context null, the next poll() skips servicing and
// only delivers it.
void WebSocketTransport::end(DisconnectCause cause) {
    release();
    _events.push_back({TransportEvent::Kind::disconnected, {}, cause});
}

bool WebSocketTransport::send(const Request& request) {
    if (!_wsi || !_connected || _closing) return false;
    // Records also join a backlog that is no longer held but not yet written. writeable() empties
    // _queue first, so a newer record put there would overtake the older ones. No write callback
    // is requested here: the backlog's own release in poll() does that.
    if (const auto* records = std::get_if<ViewRecordsRequest>(&request);
        records && (_held || !_backlog.empty())) {
        _backlog.hold(records->records);
        return true;
    }
    Bytes bytes = encodeRequest(request);
    _queuedBytes += bytes.size();
    _queue.push_back(std::move(bytes));
    if (_queuedBytes > kMaxQueuedBytes) {
        log::warn("net: the room server has not taken {} bytes: the connection is stuck", _queuedBytes);
        end(DisconnectCause::timeout);
        return false;
    }
    // While held, the request just stays queued, and poll() asks for the write callback when the
    // server has caught up.
    if (!_held) lws_callback_on_writable(_wsi);
    return true;
}

bool WebSocketTransport::backedUp() const {
    return _wsi && websocket::unacknowledgedBytes(_wsi) > kBackedUpBytes;
}

// Writes until nothing waits or the socket should take no more. Returning -1 tells the library to
// drop the connection, 0 to keep it.
int WebSocketTransport::writeable() {
    auto write = [this](const Bytes& bytes) {
        _stats.bytesOut += bytes.size() + kFrameBytes;
        return _writer.write(_wsi, bytes);
    };
    while (!_queue.empty() || !_backlog.empty()) {
        if (lws_send_pipe_choked(_wsi)) {
            lws_callback_on_writable(_wsi);
            return 0;
        }
        if (backedUp()) {
            _held = true;  // looked at again by poll()
            return 0;
        }
        if (!_queue.empty()) {
            if (!write(_queue.front())) return -1;
            // The size is read before pop_front() destroys the message; _queuedBytes must stay the
            // sum of what is in _queue.
            _queuedBytes -= _queue.front().size();
            _queue.pop_front();
        } else if (!write(encodeRequest(ViewRecordsRequest{_backlog.take()}))) {
            return -1;
        }
    }
    // Reached only with both queues empty, so requests accepted before close() go out ahead of the
    // close status.
    if (!_closing) return 0;
    websocket::closeWith(_wsi, kCloseNormal, "clientDisconnect");
    return -1;
}

void WebSocketTransport::received(const void* in, std::size_t len) {
    // A message may arrive in several pieces. Only a whole one is counted and decoded: 100 bytes
    // add 106 to bytesIn.
    switch (_incoming.add(_wsi, in, len)) {
        case websocket::MessageAssembler::Piece::partial:
            return;
        case websocket::MessageAssembler::Piece::overLimit:
            log::warn("net: a message over {} bytes from the room server dropped", _limits.maxBytes);
            return;
        case websocket::MessageAssembler::Piece::whole:
            break;
    }
    _stats.bytesIn += _incoming.message().size() + kFrameBytes;
    Result<ServerMessage> message = decodeServerMessage(_incoming.message(), _limits);
    if (!message) {
        log::warn("net: malformed message from the room server dropped: {}", message.error());
        return;
    }
    _events.push_back({TransportEvent::Kind::message, std::move(message).value(), DisconnectCause::none});
}

int WebSocketTransport::handle(lws* wsi, int reason, void*, void* in, std::size_t len) {
    if (!_context) return 0;  // being destroyed
    switch (static_cast<lws_callback_reasons>(reason)) {
        case LWS_CALLBACK_CLIENT_ESTABLISHED: {
            _wsi = wsi;
            _connected = true;
            _lastHeardMs = nowMs();
            websocket::sendWithoutDelay(wsi);
            _events.push_back({TransportEvent::Kind::connected, {}, DisconnectCause::none});
            return 0;
        }
        case LWS_CALLBACK_CLIENT_CONNECTION_ERROR:
            log::warn("net: the WebSocket connection failed: {}",
                      in ? std::string_view(static_cast<const char*>(in), len) : "no reason given");
            _wsi = nullptr;
            // Reads _connected before it is cleared below, as the cause depends on it. This
            // callback can run inside open()'s connect call, which is why open() checks _events
            // before adding a failure of its own.
            _events.push_back({TransportEvent::Kind::disconnected,
                               {},
                               _connected ? DisconnectCause::timeout : DisconnectCause::connectFailed});
            _connected = false;
            return 0;
        case LWS_CALLBACK_CLIENT_RECEIVE: {
            _lastHeardMs = nowMs();
            if (!lws_frame_is_binary(wsi)) return 0;  // the server sends none; nothing to read in one
            if (_wsi == wsi) received(in, len);
            return 0;
        }
        case LWS_CALLBACK_WS_PEER_INITIATED_CLOSE:
            if (len >= 2) {
                const auto* status = static_cast<const uint8_t*>(in);
                // The status is two bytes, high byte first: 0x0F 0xA3 gives 4003. It is kept until
                // the closed callback turns it into a cause; without a status it stays 0.
                _closeStatus = static_cast<uint16_t>((status[0] << 8) | status[1]);
            }
            return 0;
        case LWS_CALLBACK_CLIENT_CLOSED:
            if (!_closing)
                _events.push_back(
                    {TransportEvent::Kind::disconnected, {}, causeOfCloseStatus(_closeStatus, _connected)});
            _wsi = nullptr;
            _connected = false;
            return 0;
        case LWS_CALLBACK_CLIENT_WRITEABLE:
            return _wsi == wsi ? writeable() : 0;
        default:
            return 0;
    }
}

void WebSocketTransport::poll(std::vector<TransportEvent>& out) {
    if (_context) {
        // Servicing comes before the time-out checks, so input already waiting renews _lastHeardMs
        // and a late frame is not mistaken for a silent server.
        lws_service(_context, -1);
        if (_wsi && _held && !backedUp()) {
            _held = false;
            lws_callback_on_writable(_wsi);
        }
        const double now = nowMs();
        if (_wsi && !_connected && now - _openedAtMs > _connectTimeoutMs) {
            log::warn("net: no WebSocket connection within {} ms", _connectTimeoutMs);
            end(DisconnectCause::connectFailed);
        } else if (_wsi && _connected && now - _lastHeardMs > _timeoutMs) {
            end(DisconnectCause::timeout);
        } else if (!_wsi && !_events.empty()) {
            release();  // the connection ended: nothing of it remains
        }
    }
    for (TransportEvent& event : _events)
        out.push_back(std::move(event));
    _events.clear();
}

// The kernel gives its smoothed round trip in microseconds, so 25000 becomes 25 ms. Without a
// connection, or if the query fails, the value in _stats stands.
TransportStats WebSocketTransport::stats() const {
    TransportStats s = _stats;
    if (_wsi && _connected) {
        tcp_info info{};
        socklen_t size = sizeof info;
        if (getsockopt(lws_get_socket_fd(_wsi), IPPROTO_TCP, TCP_INFO, &info, &size) == 0)
            s.roundTripMs = info.tcpi_rtt / 1000.0;
    }
    return s;
}

}  // namespace zt::net
