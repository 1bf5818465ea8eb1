/*
 * Helpers around a native WebSocket connection: callbacks are routed to the context's owner, which
 * can use the writer, the assembler and the socket functions from inside handle(). The assembler
 * carries state from one piece to the next, so each stream of incoming messages needs its own.
 */
#include "platform/sockets/WebSocketPeer.h"

#include <libwebsockets.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>

namespace zt::net::websocket {

namespace {

/// Every callback of a context goes to its owner; none before the owner is set.
int callback(lws* wsi, lws_callback_reasons reason, void* session, void* in, std::size_t len) {
    lws_context* context = lws_get_context(wsi);
    auto* owner = context ? static_cast<ContextOwner*>(lws_context_user(context)) : nullptr;
    // Returning 0 lets the library carry on with its default handling.
    if (!owner) return 0;
    return owner->handle(wsi, static_cast<int>(reason), session, in, len);
}

/// Bytes the library reads from a socket at a time: larger messages come in pieces of this.
constexpr std::size_t kReceiveBufferBytes = 4096;

}  // namespace

const lws_protocols* protocols() {
    // Static because the library keeps using the array after the context is created; the entry
    // with a null name ends the list.
    static const lws_protocols list[] = {
        {"zintar", &callback, kSessionBytes, kReceiveBufferBytes, 0, nullptr, 0},
        {nullptr, nullptr, 0, 0, 0, nullptr, 0},
    };
    return list;
}

void sendWithoutDelay(lws* wsi) {
    const int one = 1;
    setsockopt(lws_get_socket_fd(wsi), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

std::size_t unacknowledgedBytes(lws* wsi) {
    int queued = 0;
    const int fd = wsi ? lws_get_socket_fd(wsi) : -1;
    // A null connection, a missing socket or a failed query all count as nothing queued.
    if (fd < 0 || ioctl(fd, TIOCOUTQ, &queued) != 0) return 0;
    return static_cast<std::size_t>(std::max(queued, 0));
}

void closeWith(lws* wsi, uint16_t status, std::string_view reason) {
    // The library copies the reason; it only asks for a writable pointer.
    std::vector<unsigned char> text(reason.begin(), reason.end());
    lws_close_reason(wsi, static_cast<lws_close_status>(status), text.data(), text.size());
}

bool MessageWriter::write(lws* wsi, std::span<const uint8_t> message) {
    // The library writes the frame header into the LWS_PRE bytes before the payload pointer, so
    // they must belong to this buffer.
    _buffer.resize(LWS_PRE + message.size());
    if (!message.empty()) std::memcpy(_buffer.data() + LWS_PRE, message.data(), message.size());
    return lws_write(wsi, _buffer.data() + LWS_PRE, message.size(), LWS_WRITE_BINARY) >= 0;
}

MessageAssembler::Piece MessageAssembler::add(lws* wsi, const void* in, std::size_t len) {
    // The finished message is cleared only now, which keeps message() valid after add() returned
    // whole.
    if (_whole) {
        _bytes.clear();
        _whole = false;
    }
    // The message ends when its final fragment has no payload left to read.
    const bool last = lws_is_final_fragment(wsi) && lws_remaining_packet_payload(wsi) == 0;
    if (_skipping) {
        _skipping = !last;
        return Piece::partial;
    }
    // With a limit of 10000 and pieces of 4096, 4096, 4096 and 3712, the third would make 12288
    // and returns overLimit; the fourth is dropped as partial and ends the skipping.
    if (_bytes.size() + len > _maxBytes) {
        _bytes.clear();
        _skipping = !last;
        return Piece::overLimit;
    }
    const auto* bytes = static_cast<const uint8_t*>(in);
    _bytes.insert(_bytes.end(), bytes, bytes + len);
    if (!last) return Piece::partial;
    _whole = true;
    return Piece::whole;
}

}  // namespace zt::net::websocket
