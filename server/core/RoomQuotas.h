#pragma once
// What one connection, one member and one room may send and hold at the room service. Over a quota a
// message is dropped; a member that stays over is disconnected with cause overLimit. The defaults are
// several times what the game sends at its busiest (a master client with nine bots firing at remote
// fighters), so honest members never meet them.
#include <algorithm>
#include <cstddef>

namespace zt::net {

/// Offline play lifts every quota for its room of one (server/hub/LocalRoom.cpp): a new one goes there too.
struct RoomQuotas {
    /// Largest request, in bytes of its encoding.
    std::size_t maxMessageBytes = 16 * 1024;
    /// Requests per second one connection may keep up, and how many it may send at once above that.
    double messagesPerSecond = 300;
    double messageBurst = 600;
    /// Request bytes per second one connection may keep up, and the burst above that, in bytes.
    double bytesPerSecond = 64 * 1024;
    double byteBurst = 256 * 1024;
    /// Events one member may keep in its room's cache, and all members of a room together.
    std::size_t cachedEventsPerMember = 256;
    std::size_t cachedEventsPerRoom = 1024;
    /// Bytes of cached events (each as the event message a joiner is sent) one member may keep, and all
    /// members of a room together. Every joiner is sent the whole cache, and those bytes are charged to
    /// its byte rate, so this is also what one join may cost. A room of the game caches about twenty
    /// events of some sixty bytes.
    std::size_t cachedBytesPerMember = 8 * 1024;
    std::size_t cachedBytesPerRoom = 64 * 1024;
    /// Encoded size of a room's properties, and of one member's, in bytes.
    std::size_t maxRoomPropertiesBytes = 4 * 1024;
    std::size_t maxMemberPropertiesBytes = 1024;
    /// Nickname length in characters (UTF-8 code points), after control characters are taken out.
    std::size_t maxNicknameLength = 32;
    /// Milliseconds from the connection to its hello; and of silence after which a connection is
    /// ended (clients ping every two seconds).
    double handshakeTimeoutMs = 5000;
    double idleTimeoutMs = 30000;
    /// A member refused over a quota again and again, without a pause of a second, for this many
    /// milliseconds is disconnected.
    double kickAfterMs = 3000;
    /// Private rooms one connection may make in a minute.
    double privateRoomsPerMinute = 5;
    /// Joins by a code that no room holds, per minute from one address (all its connections together),
    /// taken as a burst too. Over it, joins by code from that address are turned away without a look.
    double wrongCodesPerMinute = 10;
    /// How long the answer to a wrong code (or to a join by code turned away) waits, in milliseconds:
    /// one guess at a time per connection, each this slow.
    double wrongCodeDelayMs = 1000;
};

/// A token bucket: `rate` tokens a second up to `burst`; take() spends them if there are enough.
class TokenBucket {
  public:
    TokenBucket() = default;
    TokenBucket(double rate, double burst, double nowMs)
        : _rate(rate), _burst(burst), _tokens(burst), _lastMs(nowMs) {}

    bool take(double amount, double nowMs) {
        if (nowMs > _lastMs) {
            _tokens = std::min(_burst, _tokens + (nowMs - _lastMs) * _rate / 1000.0);
            _lastMs = nowMs;
        }
        if (_tokens < amount) return false;
        _tokens -= amount;
        return true;
    }
    /// Hands back what take() spent for something another pays for, up to the burst.
    void give(double amount) { _tokens = std::min(_burst, _tokens + amount); }

    /// Spends `amount` whatever is left, for what has been given already: the bucket may go below
    /// empty, and take() refuses until the debt is repaid at the bucket's rate.
    void charge(double amount, double nowMs) {
        take(0, nowMs);
        _tokens -= amount;
    }

  private:
    double _rate = 0;
    double _burst = 0;
    double _tokens = 0;
    double _lastMs = 0;
};

}  // namespace zt::net
