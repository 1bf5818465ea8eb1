#pragma once
// The directory's operations as Redis scripts: each runs atomically inside Redis, so two nodes that
// claim the last place of a room at the same moment get one place between them. Keys, under a prefix:
//   node:<node>       hash  address, load, rooms; expires with the node's heartbeat
//   noderooms:<node>  set   the ids of the node's rooms
//   nodes             zset  node -> load (plus creations just sent there), for the least-loaded choice
//   room:<id>         hash  app, name, node, members, max, open, visible, order; expires with its node
//   open:<app>        zset  id -> order: rooms that were open, visible and not full when last written
//   claims:<id>       zset  ticket -> expiry (ms, the Redis server's clock)
//   serial            counter for `order`, the first publication of each room
//   code:<code>       string "+<app>" while claimed, for the claim's time; the private room's id once its
//                     node publishes it (with field `code` in room:<id>), for the room's time
// A room's id is "<length of app>:<app><name>", so no application key and name run into another.
// open:<app> is an index, not the truth: a claim reads the room itself and drops stale entries.
#include <string_view>

namespace zt::net::scripts {

/// Goes in front of every script: `p` (the key prefix, ARGV[1]), rid(app, name), nowMs(), reach(node)
/// and the steps several scripts share (claimOldest, claimIn, leastLoadedNode, hold).
extern const std::string_view prelude;

/// ARGV: prefix, node, address, ttl, load, full (0/1), room count, removed count, released count, then
/// per room app, name, members, max, open (0/1), visible (0/1), code (empty: none); per removed room app,
/// name; per released place app, name, ticket.
extern const std::string_view publish;
/// ARGV: prefix, app, ticket, claim ttl. Returns {name, node, address} or nil.
extern const std::string_view claimRandom;
/// ARGV: prefix, app, name, ticket, claim ttl. Returns {name, node, address} or the refusal as text.
extern const std::string_view claimNamed;
/// ARGV: prefix, app, new name, max, ticket, claim ttl, carrier. Returns {name, node, address, ws, held
/// (0/1)} or nil.
extern const std::string_view claimRandomOrHold;
/// ARGV: prefix, app, name, node, max, ticket, claim ttl, carrier, or join (0/1). Returns {name, node,
/// address, ws[, held]} or the refusal as text.
extern const std::string_view holdNamed;
/// ARGV: prefix, app, name, ticket. Returns 1 when the claim still holds.
extern const std::string_view claimHeld;
/// ARGV: prefix. Returns {node, address} or nil.
extern const std::string_view leastLoaded;
/// ARGV: prefix, code, app, claim ttl. Returns 1 when claimed, 0 when a room or a claim holds the code.
extern const std::string_view claimCode;
/// ARGV: prefix, app, code, ticket, claim ttl, carrier. Returns {name, node, address, ws} or the refusal.
extern const std::string_view claimByCode;
/// ARGV: prefix. Returns {alive nodes, their rooms}.
extern const std::string_view counts;
/// ARGV: prefix, node.
extern const std::string_view withdraw;

}  // namespace zt::net::scripts
