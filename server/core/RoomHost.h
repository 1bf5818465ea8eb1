#pragma once
// Feeds one RoomCore from any number of listeners and hands its replies back out: the one driver
// behind the server's network listeners and the in-memory hub. It mints the PeerIds (never reused,
// whatever the listener reuses underneath), gives the core a clock that never runs backwards, encodes
// each outgoing message once for all its receivers, and turns "close after" into a close of the
// connection once its last message has gone out. It also keeps the figures a server reports.
#include "server/core/PeerSink.h"
#include "server/core/RoomCore.h"
#include "server/core/StreamTick.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

namespace zt::net {

/// Why the host turned a connection away.
enum class Refusal : uint8_t {
    serverFull,        ///< no room for another connection
    protocolMismatch,  ///< another protocol version
    versionMismatch,   ///< a game version this server does not serve
    addressFull,       ///< the address has as many connections as it may have
};
inline constexpr std::size_t kRefusalCount = 4;
std::string_view toString(Refusal refusal);

struct RoomHostConfig {
    /// Connections at once, over every listener; one more is refused as "server full". Range 1 and up.
    std::size_t maxConnections = 4000;
    /// Connections at once from one address (the host part of `from`); one more is refused. Generous:
    /// phones behind a carrier's shared address all come from one.
    std::size_t connectionsPerAddress = 64;
    /// One log line per connection, per end of one and per room created or closed. Off for the
    /// in-memory hub of tests.
    bool logConnections = true;
    /// Observed-stream records are held and delivered together every this many milliseconds, so that
    /// each receiver gets one datagram a tick rather than one per record; 0: each at once. Events, calls
    /// and every other message go at once either way.
    double streamTickMs = 0;
};

struct RoomHostStats {
    std::size_t connections = 0;  ///< open now
    std::size_t rooms = 0;
    std::size_t members = 0;  ///< in rooms
    uint64_t messagesIn = 0;
    uint64_t bytesIn = 0;      ///< message bytes, without any transport's headers
    uint64_t messagesOut = 0;  ///< deliveries: one message to three connections counts three
    uint64_t bytesOut = 0;
    uint64_t connects = 0;  ///< accepted since the start
    uint64_t roomsCreated = 0;
    uint64_t roomsClosed = 0;
    uint64_t streamTicks = 0;        ///< ticks that delivered held records
    uint64_t supersededRecords = 0;  ///< record messages whose place a newer one took before their tick
    std::array<uint64_t, kRefusalCount> refusals{};
};

class RoomHost {
  public:
    RoomHost(RoomCoreConfig coreConfig, RoomHostConfig config, TimeSource time);
    RoomHost(const RoomHost&) = delete;
    RoomHost& operator=(const RoomHost&) = delete;

    /// A listener accepted a connection from `from` ("address:port", for the log and the per-address
    /// count). Returns its new PeerId, or 0 when the server or that address is full: the listener then
    /// closes it with cause serverFull.
    PeerId admit(PeerSink& sink, std::string_view from);
    /// A listener turned a connection away before admitting it; counted and logged.
    void refused(Refusal refusal, std::string_view from);
    /// One whole message from a connection.
    void received(PeerId peer, std::span<const uint8_t> bytes);
    /// A connection ended, by either side or lost. Unknown peers are ignored.
    void disconnected(PeerId peer, DisconnectCause cause);
    /// Hands everything the core produced to the listeners, then has them transmit. Stream records wait
    /// for the stream tick; when it is due, the held ones go out too.
    void flush();
    /// Milliseconds until held records are due (0: now), or -1 when none are held: a loop waits no longer.
    double msUntilStreamTick();
    /// Tells every connection "server shutdown" and closes it after that message.
    void shutdown();

    RoomCore& core() { return _core; }
    /// Milliseconds; never runs backwards.
    double nowMs();
    RoomHostStats stats() const;

  private:
    struct Connection {
        PeerSink* sink = nullptr;
        std::string from;
        bool closing = false;  ///< the core has already forgotten it
    };

    /// Queues one encoded message for its receivers on their listeners.
    void dispatch(std::span<const PeerId> to, const SharedBytes& bytes, Delivery delivery,
                  const SharedStreamKey& stream);
    /// Groups `to` by listener into `_groups`, skipping peers that are gone; returns the groups used.
    std::size_t groupBySink(std::span<const PeerId> to);
    void touch(PeerSink* sink);
    /// Moves the next stream tick to the first one after `now` when it is not already later.
    void advanceStreamTick(double now);

    RoomCore _core;
    RoomHostConfig _config;
    TimeSource _time;
    double _lastNow = 0;
    PeerId _nextPeer = 1;
    std::unordered_map<PeerId, Connection> _connections;
    RoomHostStats _stats;
    StreamTick _streamTick;
    double _nextStreamTickMs = 0;
    // Scratch for flush(), kept with its capacity so that a delivery allocates nothing.
    std::vector<std::pair<PeerSink*, std::vector<PeerId>>> _groups;
    std::vector<PeerSink*> _touched;
};

}  // namespace zt::net
