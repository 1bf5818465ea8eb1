#pragma once
// The shared room directory of a pool of server nodes: which nodes are alive, where they listen, how
// many members each hosts, and every room they host. Nodes write their own part; any node reads all of
// it to place a member. Two stores implement it the same way: RedisDirectory (the pool's real one) and
// MemoryDirectory (its in-process twin for unit tests). One contract test runs against both.
//
// Liveness is by expiry, never by clean-up: a node's record and its rooms live for `ttlMs` after its
// last publish, so a node that stops publishing leaves the directory with its rooms by itself.
// Seats are claimed atomically: a claim counts against the room's space until the member arrives at
// the hosting node (which then publishes the member and releases the claim in one step) or until the
// claim expires. So two members racing for a room's last place get one place between them.
//
// A node lists an address for each carrier it listens on: always the datagram one, the WebSocket one
// only when it takes WebSocket members. A question asked for a WebSocket member looks only at nodes
// that list one, so a browser is never sent where it cannot connect. A node record written before
// nodes listed a WebSocket address reads as a node without one.
//
// A private room's code is the pool's while the room lives: claimed before the room is made, then
// kept with the room's listing (it leaves with the room), so a join by code anywhere finds that room.
#include "platform/core/Result.h"
#include "server/core/RoomPlacement.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zt::net {

/// One room as its hosting node publishes it.
using DirectoryRoom = RoomListing;

/// A claimed place handed back to the node that published the room.
struct SeatRelease {
    std::string appKey;
    std::string room;
    std::string ticket;
};

/// What one node writes. A full publish (the heartbeat) replaces the node's whole part of the
/// directory (rooms not listed are removed) and keeps the node and its rooms listed for `ttlMs`; a
/// partial one changes only the rooms it lists or removes.
struct NodePublish {
    std::string node;     ///< the node's id, unique in the pool
    std::string address;  ///< HOST:PORT where clients reach the node
    uint32_t load = 0;    ///< members hosted
    bool full = true;
    std::vector<DirectoryRoom> rooms;    ///< for a full publish, in the node's creation order
    std::vector<DirectoryRoom> removed;  ///< only appKey and name are read
    std::vector<SeatRelease> released;
    double ttlMs = 3000;           ///< how long the node and the listed rooms live without another publish
    std::string webSocketAddress;  ///< HOST:PORT for WebSocket members; empty: the node takes none
};

/// Where a member goes: the room, and the node that hosts it.
struct Placement {
    std::string room;
    std::string node;
    std::string address;
    std::string webSocketAddress;  ///< empty when the node takes no WebSocket members
    bool held = false;             ///< a room held just now for a member who makes it on that node
};

/// The refusal of a name that a room of the pool holds already.
inline constexpr std::string_view kNameTaken = "a room of that name exists";
/// The refusal of a join by name of a room this node does not host, while the directory cannot be
/// asked (unreachable, or not answering in time).
inline constexpr std::string_view kDirectoryUnreachable = "the room directory cannot be reached";
/// The refusal of a hold for a node that is not (or no longer) listed as alive.
inline constexpr std::string_view kNodeNotListed = "the node is not listed";

struct NamedClaim {
    std::optional<Placement> placement;
    std::string refusal;  ///< when there is no placement
};

struct NodeAddress {
    std::string node;
    std::string address;
    std::string webSocketAddress;
};

struct DirectoryCounts {
    uint32_t nodes = 0;  ///< alive now
    uint32_t rooms = 0;  ///< listed by the alive nodes
};

class RoomDirectory {
  public:
    virtual ~RoomDirectory() = default;

    /// `nowMs` is the caller's monotonic clock: the twin keeps time by it; the Redis store keeps its own
    /// (key expiry, the server's clock), so nodes need not agree on time.
    virtual Result<bool> publish(const NodePublish& update, double nowMs) = 0;

    /// Claims a place in the oldest open, visible room of `appKey` with space, across every alive node.
    /// The claim holds for `claimTtlMs` under `ticket`. No such room: an empty optional.
    /// For a `carrier` of webSocket, only rooms on nodes that take WebSocket members count.
    virtual Result<std::optional<Placement>> claimRandom(const std::string& appKey, const std::string& ticket,
                                                         double claimTtlMs, double nowMs,
                                                         Carrier carrier = Carrier::datagram) = 0;
    /// Claims a place in the named room. Not listed, closed or full: no placement, and the reason.
    /// A room on a node without the member's carrier is refused too.
    virtual Result<NamedClaim> claimNamed(const std::string& appKey, const std::string& room,
                                          const std::string& ticket, double claimTtlMs, double nowMs,
                                          Carrier carrier = Carrier::datagram) = 0;
    /// Whether `ticket` still holds a place in the room (it is consumed either way by the next publish
    /// that releases it).
    virtual Result<bool> claimHeld(const std::string& appKey, const std::string& room,
                                   const std::string& ticket, double nowMs) = 0;

    /// A join-or-create's one decision: a place in the oldest open, visible room of `appKey` with space,
    /// as claimRandom, or, when there is none, the new room `newName` of `maxMembers` held on the alive
    /// node with the fewest members, as leastLoaded chooses it, with this member's place in it claimed
    /// (`held` set). The held room is listed at once, so members who ask a moment later are placed in it
    /// too; it lives `claimTtlMs` unless its node publishes it. No node can take the member, or the
    /// name is taken: an empty optional.
    virtual Result<std::optional<Placement>> claimRandomOrHold(const std::string& appKey,
                                                               const std::string& newName,
                                                               uint32_t maxMembers, const std::string& ticket,
                                                               double claimTtlMs, double nowMs,
                                                               Carrier carrier = Carrier::datagram) = 0;
    /// Claims the name `room` for the whole pool: the room of `maxMembers` is held on `node` (which
    /// makes it) with its maker's place claimed under `ticket`, as claimRandomOrHold holds one. A name
    /// that a room of an alive node holds is refused with kNameTaken, unless `orJoin`: then a place in
    /// that room is claimed, or refused as claimNamed refuses. A `node` that is not listed (alive) is
    /// refused too.
    virtual Result<NamedClaim> holdNamed(const std::string& appKey, const std::string& room,
                                         const std::string& node, uint32_t maxMembers,
                                         const std::string& ticket, double claimTtlMs, double nowMs,
                                         Carrier carrier, bool orJoin) = 0;

    /// The alive node with the fewest members, counted with the rooms it was just chosen for (so a burst
    /// of creations spreads before the nodes publish again). Ties go to the smaller node id. None alive:
    /// an empty optional. For a `carrier` of webSocket, only nodes that take WebSocket members count.
    virtual Result<std::optional<NodeAddress>> leastLoaded(double nowMs,
                                                           Carrier carrier = Carrier::datagram) = 0;

    virtual Result<DirectoryCounts> counts(double nowMs) = 0;

    /// Claims a private room's `code` for the whole pool, for a room of `appKey` about to be made: held
    /// `claimTtlMs` until a node publishes its room with the code, and from then as long as that room
    /// lives. False: a room of the pool holds the code (or another claim of it stands).
    virtual Result<bool> claimCode(const std::string& code, const std::string& appKey, double claimTtlMs,
                                   double nowMs) = 0;
    /// Claims a place in the room that holds `code`, as claimNamed does in a room; a code that no room of
    /// `appKey` holds is refused with kNoSuchCode.
    virtual Result<NamedClaim> claimByCode(const std::string& appKey, const std::string& code,
                                           const std::string& ticket, double claimTtlMs, double nowMs,
                                           Carrier carrier = Carrier::datagram) = 0;

    /// A node that stops cleanly takes itself and its rooms out at once.
    virtual Result<bool> withdraw(const std::string& node, double nowMs) = 0;
};

}  // namespace zt::net
