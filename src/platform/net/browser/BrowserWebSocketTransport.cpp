#include "platform/net/browser/BrowserWebSocketTransport.h"

#include "platform/core/Log.h"
#include "platform/net/browser/PageSocketEvent.h"
#include "platform/wire/WebSocketClose.h"

#include <emscripten.h>

#include <algorithm>
#include <string>

// The page's socket library (web/library.js). A socket is a number above 0; what happens to it waits
// in the page until zintar_socket_next() hands it over, so nothing calls into the program from the
// browser's events.
extern "C" {
int zintar_socket_open(const char* host, int port, const char* path);
int zintar_socket_send(int socket, const uint8_t* data, uint32_t size);
double zintar_socket_buffered(int socket);
int zintar_socket_next(int socket, uint32_t* value, double* arrivedMs);
void zintar_socket_read(int socket, uint8_t* into);
void zintar_socket_close(int socket, int status);
void zintar_socket_figures(double roundTripMs, double records, double medianMs, double p95Ms, double maxMs,
                           double superseded);
}

namespace zt::net {

namespace {

/// A gap between two polls longer than this is the game not running (a page in the background, a
/// long load), not the server falling silent.
constexpr double kPausedMs = 1000;

/// How often the page's figures of the link are renewed.
constexpr double kFiguresEveryMs = 5000;

/// A message's size on the wire: the frame header is 2 bytes, 2 or 8 more for a long payload, and 4
/// more for the mask that every frame from a client carries.
uint64_t frameBytes(std::size_t payload, bool fromClient) {
    const std::size_t length = payload < 126 ? 0 : payload <= 0xFFFF ? 2 : 8;
    return payload + 2 + length + (fromClient ? 4 : 0);
}

}  // namespace

BrowserWebSocketTransport::~BrowserWebSocketTransport() {
    close();
}

void BrowserWebSocketTransport::open(const NetSettings& settings) {
    close();
    _timeoutMs = std::clamp(settings.timeoutMs, 100.0, 600000.0);
    const std::string path = "/zintar/" + std::to_string(kProtocolVersion);
    _socket = zintar_socket_open(settings.host.c_str(), settings.port, path.c_str());
    // The page has said why (an address the browser refuses, a plain connection from a secure page).
    if (_socket <= 0) {
        _socket = 0;
        _pendingFailure = DisconnectCause::connectFailed;
    }
    _lastPollMs = 0;
    _figures = LinkFigures{};  // another connection, perhaps another server and its clock
}

void BrowserWebSocketTransport::close() {
    _pendingFailure = DisconnectCause::none;
    if (_socket) zintar_socket_close(_socket, kCloseNormal);
    if (_backlog.superseded() > 0)
        log::info("net: {} stream records were replaced by newer ones while the connection was backed up",
                  _backlog.superseded());
    _socket = 0;
    _open = false;
    _backlog = StreamBacklog{};
}

void BrowserWebSocketTransport::end(DisconnectCause cause, std::vector<TransportEvent>& out) {
    close();
    out.push_back(TransportEvent{TransportEvent::Kind::disconnected, {}, cause});
}

bool BrowserWebSocketTransport::backedUp() const {
    if (!_socket) return false;
    // A ping unanswered for much longer than the link's quickest round trip waits behind everything
    // sent before it; so did one that came back that late, until one comes back in time.
    const double overdueMs = std::max(kPingOverdueMs, 4 * _figures.shortestRoundTripMs());
    return zintar_socket_buffered(_socket) > kBackedUpBytes || _figures.roundTripMs() > overdueMs ||
           _figures.unansweredMs(emscripten_get_now()) > overdueMs;
}

bool BrowserWebSocketTransport::send(const Request& request) {
    if (!_socket || !_open) return false;
    if (const auto* ping = std::get_if<PingRequest>(&request))
        _figures.pingSent(ping->clientTimeMs, emscripten_get_now());
    if (const auto* records = std::get_if<ViewRecordsRequest>(&request)) {
        if (!_backlog.empty() || backedUp()) {
            _backlog.hold(records->records);
            if (!backedUp()) sendBacklog();
            return true;
        }
    }
    return sendBytes(encodeRequest(request));
}

TransportStats BrowserWebSocketTransport::stats() const {
    TransportStats s = _stats;
    if (_open) s.roundTripMs = std::max(_figures.roundTripMs(), _figures.unansweredMs(emscripten_get_now()));
    return s;
}

bool BrowserWebSocketTransport::sendBytes(const Bytes& bytes) {
    if (!zintar_socket_send(_socket, bytes.data(), static_cast<uint32_t>(bytes.size()))) return false;
    _stats.bytesOut += frameBytes(bytes.size(), true);
    return true;
}

void BrowserWebSocketTransport::sendBacklog() {
    ViewRecordsRequest request;
    request.records = _backlog.take();
    if (!request.records.empty()) (void)sendBytes(encodeRequest(request));
}

void BrowserWebSocketTransport::poll(std::vector<TransportEvent>& out) {
    if (_pendingFailure != DisconnectCause::none) {
        out.push_back(TransportEvent{TransportEvent::Kind::disconnected, {}, _pendingFailure});
        _pendingFailure = DisconnectCause::none;
        return;
    }
    if (!_socket) return;
    const double now = emscripten_get_now();
    if (_lastPollMs > 0 && now - _lastPollMs > kPausedMs) _lastHeardMs += now - _lastPollMs;
    _lastPollMs = now;
    uint32_t value = 0;
    double arrivedMs = 0;
    const auto next = [&] {
        return static_cast<PageSocketEvent>(zintar_socket_next(_socket, &value, &arrivedMs));
    };
    for (PageSocketEvent event; (event = next()) != PageSocketEvent::nothing;) {
        switch (event) {
            case PageSocketEvent::opened:
                _open = true;
                _lastHeardMs = now;
                _figuresAtMs = now;
                out.push_back(TransportEvent{TransportEvent::Kind::connected, {}, DisconnectCause::none});
                break;
            case PageSocketEvent::binary: {
                _lastHeardMs = now;
                _stats.bytesIn += frameBytes(value, false);
                if (value > _limits.maxBytes) {
                    log::warn("net: a message of {} bytes from the room server dropped: over {} bytes", value,
                              _limits.maxBytes);
                    break;
                }
                Bytes bytes(value);
                zintar_socket_read(_socket, bytes.data());
                read(bytes, arrivedMs, now, out);
                break;
            }
            case PageSocketEvent::text:
                _stats.bytesIn += frameBytes(value, false);
                log::warn("net: a text message of {} bytes from the room server dropped", value);
                break;
            case PageSocketEvent::closed:
                end(causeOfCloseStatus(static_cast<uint16_t>(std::min<uint32_t>(value, 65535)), _open), out);
                return;
            default:
                break;
        }
    }
    if (_open && now - _lastHeardMs > _timeoutMs) {
        log::warn("net: nothing heard from the room server for {:.0f} ms; the connection is lost",
                  now - _lastHeardMs);
        end(DisconnectCause::timeout, out);
        return;
    }
    if (_open && !_backlog.empty() && !backedUp()) sendBacklog();
    if (_open && now - _figuresAtMs >= kFiguresEveryMs) publishFigures(now);
}

void BrowserWebSocketTransport::read(const Bytes& bytes, double arrivedMs, double nowMs,
                                     std::vector<TransportEvent>& out) {
    Result<ServerMessage> message = decodeServerMessage(bytes, _limits);
    if (!message) {
        log::warn("net: malformed message from the room server dropped: {}", message.error());
        return;
    }
    if (const auto* pong = std::get_if<PongMessage>(&message.value())) {
        _figures.pongArrived(*pong, arrivedMs);
        // Backed up, the newest records go out once a round trip: each pong says the way has moved.
        if (!_backlog.empty()) sendBacklog();
    } else if (const auto* records = std::get_if<ViewRecordsMessage>(&message.value())) {
        _figures.recordsRead(*records, nowMs);
    }
    out.push_back(
        TransportEvent{TransportEvent::Kind::message, std::move(message).value(), DisconnectCause::none});
}

void BrowserWebSocketTransport::publishFigures(double nowMs) {
    _figuresAtMs = nowMs;
    const LinkFigures::Delays delays = _figures.takeDelays();
    zintar_socket_figures(stats().roundTripMs, static_cast<double>(delays.records), delays.medianMs,
                          delays.p95Ms, delays.maxMs, static_cast<double>(_backlog.superseded()));
}

}  // namespace zt::net
