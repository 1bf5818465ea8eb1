/*
 * Runs the WebSocket side of the room server on one libwebsockets context, driven by repeated
 * calls to turn(). The library calls back into handle(), which passes each event to the connection
 * whose pointer sits in the session slot. Whole messages go on to the RoomHost, and the host's
 * replies come back through the deliver calls into a queue per connection, which writeable()
 * empties. Endings begin in end(), which only marks the connection; the object lives until the
 * library reports the socket closed and closed() removes it and tells the host.
 */
#include "server/listen/WebSocketListener.h"

#include "platform/core/Log.h"
#include "platform/sockets/LwsLibrary.h"
#include "platform/sockets/WebSocketPeer.h"
#include "platform/wire/WebSocketClose.h"

#include <libwebsockets.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>

namespace zt::net {

namespace {

/// Messages written in one turn of a connection before the others get theirs.
constexpr int kWritesPerTurn = 32;
/// How often timeouts and backlogs are looked at.
constexpr double kSweepMs = 100;
/// How soon a held connection looks at its socket again.
constexpr int kHeldRecheckMs = 5;
/// Time a connection ended over its backlog has to get its close out before it is dropped.
constexpr int kCloseGraceSeconds = 2;

/// "/zintar/2" names protocol version 2; anything else names none.
bool pathNamesOurProtocol(std::string_view path) {
    // The number must fill the rest of the path: "/zintar/2x" leaves a character over and
    // "/zintar/" has no digits, so both fail, while "/zintar/02" still parses as 2.
    constexpr std::string_view prefix = "/zintar/";
    if (path.substr(0, prefix.size()) != prefix) return false;
    const std::string_view number = path.substr(prefix.size());
    int32_t version = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), version);
    return error == std::errc() && end == number.data() + number.size() && version == kProtocolVersion;
}

std::string peerAddressOf(lws* wsi) {
    sockaddr_in address{};
    socklen_t size = sizeof address;
    const int fd = lws_get_socket_fd(wsi);
    // Gives a placeholder rather than an error, since the result is a label for logs and the host;
    // a failed lookup must not cost the connection.
    if (fd < 0 || getpeername(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0 ||
        address.sin_family != AF_INET)
        return "unknown:0";
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
    return fmt::format("{}:{}", text, ntohs(address.sin_port));
}

}  // namespace

Result<std::unique_ptr<WebSocketListener>> WebSocketListener::open(RoomHost& host,
                                                                   const WebSocketListenerConfig& config) {
    using Opened = Result<std::unique_ptr<WebSocketListener>>;
    // The parsed address is thrown away; parsing only keeps out interface names, which the library
    // would accept in iface.
    in_addr probe{};
    if (inet_pton(AF_INET, config.bind.c_str(), &probe) != 1)
        return Opened::failure(fmt::format("\"{}\" is not an IPv4 address to listen on", config.bind));
    websocket::routeLibraryLog();
    std::unique_ptr<WebSocketListener> listener(new WebSocketListener(host, config));
    static_assert(sizeof(Connection*) <= websocket::kSessionBytes, "a connection's slot holds its pointer");
    lws_context_creation_info info{};
    info.port = config.port;
    // An address rather than an interface name; 0.0.0.0 is every interface (no iface at all).
    info.iface = config.bind == "0.0.0.0" ? nullptr : config.bind.c_str();
    info.protocols = websocket::protocols();
    info.options = LWS_SERVER_OPTION_DISABLE_IPV6;
    // The library holds this as a void pointer, and the class has two bases, so the cast picks the
    // ContextOwner address, which may differ from the listener's own.
    info.user = static_cast<websocket::ContextOwner*>(listener.get());
    info.uid = -1;
    info.gid = -1;
    // Rounds up to whole seconds with a floor of one: 5000 ms gives 5, 5001 gives 6, and 0 gives
    // 1.
    info.timeout_secs = std::max<unsigned>(1, (config.handshakeTimeoutMs + 999) / 1000);
    info.fd_limit_per_thread = static_cast<unsigned>(config.maxConnections + 32);
    info.count_threads = 1;
    listener->_context = lws_create_context(&info);
    if (!listener->_context)
        return Opened::failure(
            fmt::format("cannot listen for WebSocket connections on {}:{} (address taken or not local)",
                        config.bind, config.port));
    // The listening port has to be asked of the vhost, because with a configured port of 0 the
    // system chose it. On failure here the listener's destructor destroys the context.
    listener->_vhost = lws_get_vhost_by_name(listener->_context, "default");
    const int port = listener->_vhost ? lws_get_vhost_listen_port(listener->_vhost) : -1;
    if (port <= 0 || port > 65535)
        return Opened::failure(
            fmt::format("cannot listen for WebSocket connections on {}:{}", config.bind, config.port));
    listener->_port = static_cast<uint16_t>(port);
    return listener;
}

struct WebSocketListener::Wake {
    lws_sorted_usec_list_t timer{};  ///< first: the timer's callback finds the rest from it
    lws_context* context = nullptr;
};

WebSocketListener::WebSocketListener(RoomHost& host, const WebSocketListenerConfig& config)
    : _host(host), _config(config), _wake(std::make_unique<Wake>()) {}

WebSocketListener::~WebSocketListener() {
    // Must be set before the context goes: destroying it runs closed() for the open connections,
    // which then reports serverShutdown instead of a time-out.
    _destroying = true;
    if (_context) {
        lws_sul_cancel(&_wake->timer);
        lws_context_destroy(_context);
    }  // every connection's end comes through closed()
    // closed() erases what it has reported, so this loop finds only connections that never got
    // that callback, and no member is reported twice.
    for (auto& [wsi, connection] : _connections)
        if (connection->id != 0) _host.disconnected(connection->id, DisconnectCause::serverShutdown);
}

// A non-zero return makes the library close the connection. Events that need a connection check
// the slot first, since it is empty before established() and after closed().
int WebSocketListener::handle(lws* wsi, int reason, void* session, void* in, std::size_t len) {
    auto** slot = static_cast<Connection**>(session);
    switch (static_cast<lws_callback_reasons>(reason)) {
        case LWS_CALLBACK_RAW_RX_FILE:  // a watched socket: its owner reads it after the turn
        case LWS_CALLBACK_RAW_CLOSE_FILE:
            return 0;
        case LWS_CALLBACK_ESTABLISHED:
            established(wsi, slot);
            return 0;
        case LWS_CALLBACK_RECEIVE:
            return slot && *slot ? received(**slot, in, len) : -1;
        case LWS_CALLBACK_SERVER_WRITEABLE:
            return slot && *slot ? writeable(**slot) : -1;
        case LWS_CALLBACK_WS_PEER_INITIATED_CLOSE:
            // Only noted here; closed() reads it later to tell a member that left from one that
            // was lost.
            if (slot && *slot) (*slot)->peerClosed = true;
            return 0;
        case LWS_CALLBACK_CLOSED:
            closed(slot);
            return 0;
        default:
            return lws_callback_http_dummy(wsi, static_cast<lws_callback_reasons>(reason), slot, in, len);
    }
}

void WebSocketListener::established(lws* wsi, Connection** slot) {
    auto owned = std::make_unique<Connection>(
        Connection{.incoming = websocket::MessageAssembler(_config.maxMessageBytes)});
    // The reference stays good after the pointer moves into the map, as the object itself stays
    // where it is on the heap.
    Connection& c = *owned;
    c.wsi = wsi;
    c.from = peerAddressOf(wsi);
    c.lastHeardMs = _host.nowMs();
    *slot = owned.get();
    _connections.emplace(wsi, std::move(owned));
    websocket::sendWithoutDelay(wsi);

    char path[128] = {};
    // The result is negative when the path does not fit the buffer, so an overlong path is refused
    // as a protocol mismatch.
    const int length = lws_hdr_copy(wsi, path, sizeof path, WSI_TOKEN_GET_URI);
    if (length <= 0 || !pathNamesOurProtocol(std::string_view(path, static_cast<std::size_t>(length)))) {
        _host.refused(Refusal::protocolMismatch, c.from);
        end(c, DisconnectCause::protocolMismatch, true);
        return;
    }
    // An id of 0 means not admitted. Such a connection stays in _connections so that its close can
    // be written, but never enters _peers, so no delivery reaches it.
    c.id = _host.admit(*this, c.from);
    if (c.id == 0) {
        end(c, DisconnectCause::serverFull, true);
        return;
    }
    _peers.emplace(c.id, &c);
}

int WebSocketListener::received(Connection& c, const void* in, std::size_t len) {
    // Input after the decision to close is discarded. This also keeps refused connections, which
    // are closing from the start, from reaching the host with id 0.
    if (c.closing) return 0;
    c.lastHeardMs = _host.nowMs();
    if (!lws_frame_is_binary(c.wsi)) {
        log::warn("websocket: a text message from peer={} from={}: closing", c.id, c.from);
        end(c, DisconnectCause::protocolMismatch, true);
        return 0;
    }
    // One message can arrive over several callbacks; the host sees it only once the assembler has
    // it whole.
    switch (c.incoming.add(c.wsi, in, len)) {
        case websocket::MessageAssembler::Piece::partial:
            return 0;
        case websocket::MessageAssembler::Piece::overLimit:
            log::warn("websocket: a message over {} bytes from peer={} from={}: closing",
                      _config.maxMessageBytes, c.id, c.from);
            end(c, DisconnectCause::overLimit, true);
            return 0;
        case websocket::MessageAssembler::Piece::whole:
            _host.received(c.id, c.incoming.message());
            return 0;
    }
    return 0;
}

bool WebSocketListener::backedUp(const Connection& c) const {
    return websocket::unacknowledgedBytes(c.wsi) > _config.backedUpBytes;
}

int WebSocketListener::writeable(Connection& c) {
    for (int written = 0; !c.queue.empty(); ++written) {
        // Asks for another callback and yields. With 100 messages waiting and a socket that keeps
        // up, they go out as 32, 32, 32 and 4.
        if (written == kWritesPerTurn || lws_send_pipe_choked(c.wsi)) {
            lws_callback_on_writable(c.wsi);
            return 0;
        }
        // No writable callback is requested here: the socket may still count as writable while
        // much is unacknowledged, and the callbacks would then repeat without progress.
        if (backedUp(c)) {
            c.held = true;  // looked at again by turn()
            return 0;
        }
        // Refers into the queue's front entry, so its size must be subtracted before the pop.
        const Bytes& bytes = *c.queue.front().bytes;
        if (!_writer.write(c.wsi, bytes)) return -1;
        c.queuedBytes -= bytes.size();
        c.queue.pop_front();
    }
    // Reached only with an empty queue, so a connection ended without dropping its queue sends
    // everything first. The -1 then has the library close with the status just set.
    if (!c.closing) return 0;
    websocket::closeWith(c.wsi, closeStatusOf(c.cause), toString(c.cause));
    return -1;
}

void WebSocketListener::closed(Connection** slot) {
    if (!slot || !*slot) return;
    Connection* c = *slot;
    *slot = nullptr;
    // A cause chosen here wins over the other side's close; a socket that ended with neither
    // counts as lost.
    DisconnectCause cause = c->closing      ? c->cause
                            : c->peerClosed ? DisconnectCause::clientDisconnect
                                            : DisconnectCause::timeout;
    if (_destroying) cause = DisconnectCause::serverShutdown;
    // Copied because erasing from _connections destroys the connection. The host is told last,
    // when both maps have already forgotten the peer.
    const PeerId id = c->id;
    if (id != 0) _peers.erase(id);
    _connections.erase(c->wsi);
    if (id != 0) _host.disconnected(id, cause);
}

void WebSocketListener::enqueue(Connection& c, const SharedBytes& bytes, const SharedStreamKey& stream) {
    if (c.closing) return;
    if (stream && _config.dropSuperseded && !c.queue.empty()) {
        const auto before = c.queue.size();
        // Messages without a stream key are kept whatever arrives, and the order of the rest is
        // unchanged.
        std::erase_if(c.queue, [&](const Waiting& w) {
            if (!w.stream || !stream->supersedes(*w.stream)) return false;
            c.queuedBytes -= w.bytes->size();
            return true;
        });
        _stats.supersededRecords += before - c.queue.size();
    }
    const bool wasEmpty = c.queue.empty();
    c.queue.push_back(Waiting{bytes, stream, _host.nowMs()});
    c.queuedBytes += bytes->size();
    // Tested with the new message included: at the default limit of 524288, 500000 bytes waiting
    // plus 30000 closes the connection and discards the whole queue, the new message too.
    if (c.queuedBytes > _config.maxBacklogBytes) {
        log::warn("websocket: peer={} from={} has {} bytes waiting: closing", c.id, c.from, c.queuedBytes);
        ++_stats.backlogClosed;
        end(c, DisconnectCause::overLimit, true);
        return;
    }
    // A queue that was not empty already has a callback requested or is held, in which case turn()
    // requests it.
    if (wasEmpty && !c.held) lws_callback_on_writable(c.wsi);
}

// The first cause stands; later calls change nothing. Nothing is destroyed here, so callers may go
// on using the connection and sweep() may call this while walking the map.
void WebSocketListener::end(Connection& c, DisconnectCause cause, bool dropQueue) {
    if (c.closing) return;
    c.closing = true;
    c.cause = cause;
    if (dropQueue) {
        c.queue.clear();
        c.queuedBytes = 0;
    }
    c.held = false;
    lws_callback_on_writable(c.wsi);
    // A socket that takes nothing more never becomes writable: it is dropped after a grace.
    lws_set_timeout(c.wsi, PENDING_TIMEOUT_CLOSE_SEND, kCloseGraceSeconds);
}

// Ids unknown to this listener are skipped. The delivery kind is ignored because TCP carries
// everything reliably and in order.
void WebSocketListener::deliver(std::span<const PeerId> peers, const SharedBytes& bytes, Delivery) {
    for (PeerId id : peers)
        if (auto it = _peers.find(id); it != _peers.end()) enqueue(*it->second, bytes, nullptr);
}

void WebSocketListener::deliverStream(std::span<const PeerId> peers, const SharedBytes& bytes,
                                      const SharedStreamKey& key) {
    for (PeerId id : peers)
        if (auto it = _peers.find(id); it != _peers.end()) enqueue(*it->second, bytes, key);
}

void WebSocketListener::closeAfterDelivery(PeerId id, DisconnectCause cause) {
    if (auto it = _peers.find(id); it != _peers.end()) end(*it->second, cause, false);
}

bool WebSocketListener::watch(int fd) {
    const int copy = fd >= 0 ? dup(fd) : -1;
    if (copy < 0) return false;
    lws_sock_file_fd_type descriptor{};
    descriptor.filefd = copy;
    // The library closes the duplicate with the context.
    if (lws_adopt_descriptor_vhost(_vhost, LWS_ADOPT_RAW_FILE_DESC, descriptor, "zintar", nullptr))
        return true;
    close(copy);
    return false;
}

void WebSocketListener::turn(int atMostMs) {
    // Nothing signals that a socket's unacknowledged bytes have shrunk, so one held connection
    // cuts a wait of, say, 50 ms to 5.
    int waitMs = atMostMs;
    for (const auto& [wsi, c] : _connections)
        if (c->held) waitMs = std::min(waitMs, kHeldRecheckMs);
    // One wait of the library's on every socket it has and the watched ones, bounded by the timer. The
    // timer ends the wait by waking the library: a timer already due when the library looks would
    // otherwise be run and forgotten before a wait as long as its own next timer.
    _wake->context = _context;
    lws_sul_schedule(
        _context, 0, &_wake->timer,
        [](lws_sorted_usec_list_t* timer) { lws_cancel_service(reinterpret_cast<Wake*>(timer)->context); },
        std::max<lws_usec_t>(1, static_cast<lws_usec_t>(waitMs) * LWS_US_PER_MS));
    lws_service(_context, 0);
    // Read after the wait, so that ages are measured against the present and not the start of the
    // turn.
    const double now = _host.nowMs();
    for (auto& [wsi, c] : _connections) {
        if (c->held && !backedUp(*c)) {
            c->held = false;
            lws_callback_on_writable(wsi);
        }
    }
    if (now - _lastSweepMs >= kSweepMs) {
        sweep(now);
        _lastSweepMs = now;
    }
    // Comes after the input is handled; whatever it queues here is written when the library is
    // next serviced, so turns should follow closely.
    _host.flush();
}

void WebSocketListener::sweep(double now) {
    for (auto& [wsi, owned] : _connections) {
        Connection& c = *owned;
        if (c.closing) continue;
        // Only received() renews this time, so pings and pongs do not keep a connection alive.
        // Sweeps are at least 100 ms apart, so the close can come that much after the limit.
        if (now - c.lastHeardMs > _config.timeoutMs) {
            log::info("websocket: peer={} from={} silent for {} ms: closing", c.id, c.from,
                      _config.timeoutMs);
            end(c, DisconnectCause::timeout, true);
        } else if (!c.queue.empty() && now - c.queue.front().since > _config.maxBacklogMs) {
            log::warn("websocket: peer={} from={} has not taken its messages for {} ms: closing", c.id,
                      c.from, _config.maxBacklogMs);
            ++_stats.backlogClosed;
            end(c, DisconnectCause::overLimit, true);
        }
    }
}

}  // namespace zt::net
