#pragma once
// What the desktop's WebSocket transport and the server's WebSocket listener do alike over the native
// library: one protocol whose callbacks reach the object that owns the library context, messages
// written into the header room the library needs in front of them, messages put back together from the
// pieces the library hands over, the socket's unacknowledged bytes, and a close with our status and
// reason. The library's own header stays in this folder's sources.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

struct lws;
struct lws_protocols;

namespace zt::net::websocket {

/// The object a library context is made for: the context's creation info carries it as `user`
/// (`static_cast<ContextOwner*>(this)`, the base's own address), and every callback of the context comes
/// to handle(), `session` pointing at the connection's kSessionBytes of user data.
class ContextOwner {
  public:
    virtual int handle(lws* wsi, int reason, void* session, void* in, std::size_t len) = 0;

  protected:
    ~ContextOwner() = default;
};

/// Per-connection user data each connection gets: room for one pointer.
inline constexpr std::size_t kSessionBytes = sizeof(void*);

/// The one protocol both ends speak ("zintar"), for a context whose `user` is a ContextOwner*.
const lws_protocols* protocols();

/// Sends small messages at once rather than waiting to fill a segment: stream records are due now.
void sendWithoutDelay(lws* wsi);
/// Bytes written to the socket that the other side has not acknowledged yet, unsent ones included.
std::size_t unacknowledgedBytes(lws* wsi);
/// Puts `status` and `reason` in the close frame; the callback then returns -1 to close.
void closeWith(lws* wsi, uint16_t status, std::string_view reason);

/// Writes binary messages, each copied behind the room the library writes its frame header into.
class MessageWriter {
  public:
    /// False when the socket failed (the callback then returns -1 to close).
    bool write(lws* wsi, std::span<const uint8_t> message);

  private:
    std::vector<uint8_t> _buffer;  ///< kept between messages: one allocation for the largest
};

/// Puts one binary message together from the pieces of it the library hands over (WebSocket fragments,
/// and a large frame cut at the receive buffer's size).
class MessageAssembler {
  public:
    enum class Piece {
        partial,    ///< more of the message is to come
        whole,      ///< message() holds it, until the next add()
        overLimit,  ///< it grew past the limit: dropped, and so are its remaining pieces (each partial)
    };

    explicit MessageAssembler(std::size_t maxBytes) : _maxBytes(maxBytes) {}

    /// Adds the piece that the library's receive callback for `wsi` carries.
    Piece add(lws* wsi, const void* in, std::size_t len);
    std::span<const uint8_t> message() const { return _bytes; }

  private:
    std::size_t _maxBytes;
    std::vector<uint8_t> _bytes;
    bool _whole = false;     ///< _bytes is a finished message
    bool _skipping = false;  ///< the rest of an over-long message is being dropped
};

}  // namespace zt::net::websocket
