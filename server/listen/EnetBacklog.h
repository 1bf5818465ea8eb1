#pragma once
// What ENet holds for one peer that the peer has not taken yet: messages queued to be sent and reliable
// ones sent but not acknowledged. A member that reads slowly (or not at all while staying connected)
// makes both grow without end, since ENet keeps every reliable message until it is acknowledged; the
// listener measures them here to close such a member as the WebSocket listener closes its own.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <utility>

struct _ENetPeer;

namespace zt::net::enet {

struct PeerBacklog {
    /// Message bytes queued or sent and unacknowledged.
    std::size_t bytes = 0;
    /// Commands queued or sent and unacknowledged, ENet's own included.
    std::size_t commands = 0;
    /// The reliable sequence number of the oldest message on `channel` that is not acknowledged yet.
    std::optional<uint16_t> oldestReliable;
};

/// Walks the peer's queues: as long as what it holds, which the listener bounds.
PeerBacklog backlogOf(_ENetPeer& peer, uint8_t channel);
/// Whether the peer holds anything at all; cheap.
bool holdsAnything(const _ENetPeer& peer);
/// The reliable sequence number that `channel` handed out last.
uint16_t latestReliable(const _ENetPeer& peer, uint8_t channel);

/// Dates a channel's reliable messages by their sequence numbers, which ENet hands out in order and
/// which carry no time: each look at the peer marks the number handed out last, so a message is at
/// least as old as the first mark that had its number handed out already. Sequence numbers wrap at
/// 65536; every number in the marks and every one asked about lies within that of the latest.
class ReliableAges {
  public:
    /// `oldest` is the oldest unacknowledged message and `latest` the last number handed out, at `nowMs`:
    /// the age of `oldest` in milliseconds, less than its true age by at most the time between two
    /// calls. Forgets the marks older than `oldest` and marks `latest`.
    uint32_t update(uint16_t oldest, uint16_t latest, uint32_t nowMs);
    void clear() { _marks.clear(); }
    std::size_t marks() const { return _marks.size(); }

  private:
    std::deque<std::pair<uint32_t, uint16_t>> _marks;  ///< (ENet's clock, latest number then), in order
};

}  // namespace zt::net::enet
