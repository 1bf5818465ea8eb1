#pragma once
// Where rooms live when one room service spans several nodes. RoomCore asks its placement before it
// puts a member into a room or makes one, and tells it about every change of its own rooms; without a
// placement (the default) every room is local and nothing is asked.
//
// The placement answers from a directory shared by the nodes. When the room is elsewhere, the core
// sends the client a RedirectMessage; the client takes its request, with the ticket, to that node.
#include "platform/wire/Carrier.h"
#include "platform/wire/RoomCode.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zt::net {

/// A room as the directory lists it.
struct RoomListing {
    std::string appKey;  ///< application id and game version, as the room core keys rooms
    std::string name;
    uint32_t members = 0;
    uint32_t maxMembers = 0;
    bool open = true;
    bool visible = true;
    std::string code;  ///< a private room's code; empty for other rooms
};

struct PlacementAnswer {
    enum class Kind {
        local,        ///< here: join `room` (empty for a creation)
        remote,       ///< at `address` (for the member's carrier): join `room` there (empty: create it
                      ///< there), with `ticket`
        refused,      ///< nowhere; `reason` says why
        unavailable,  ///< the directory cannot be asked: decide as a node alone would
        pending,      ///< asked: the answer to `question` comes later, through takeAnswers()
    };
    Kind kind = Kind::unavailable;
    std::string room;
    std::string address;
    std::string ticket;
    std::string reason;
    /// Numbers a pending question, and the later answer to it.
    uint64_t question = 0;
};

class RoomPlacement {
  public:
    virtual ~RoomPlacement() = default;
    // `carrier`: what the member's connection travels on. A member is only ever sent to a node that
    // listens on it (a browser to a node with WebSocket on), at that node's address for it.

    /// A random join: the oldest open, visible room with space on any node, its place claimed.
    virtual PlacementAnswer joinRandom(const std::string& appKey, Carrier carrier, double nowMs) = 0;
    /// A join by name. `ticket`: what a redirect handed the client (empty when it came straight here).
    virtual PlacementAnswer joinNamed(const std::string& appKey, Carrier carrier, const std::string& room,
                                      const std::string& ticket, double nowMs) = 0;
    /// A creation: here, or on the node with the fewest members. A client sent here by a redirect
    /// (`ticket` not empty) creates here. `name`: the name the member asked for (empty: the core names
    /// the room), which no other room of the pool may hold; `maxMembers`: the room's limit.
    virtual PlacementAnswer create(const std::string& appKey, Carrier carrier, const std::string& name,
                                   const std::string& ticket, uint32_t maxMembers, double nowMs) = 0;
    /// A join-or-create, decided as one step for the whole pool: a place in the oldest open, visible
    /// room with space on any node or, when there is none, a new room held for the member on the node
    /// with the fewest members, so members who ask at the same moment fill one room after another.
    /// `room`: that room, or a new one of that name. The answer names the room to join or make (local:
    /// here; remote: at `address`); a client sent here by a redirect (`ticket` set) joins or makes the
    /// room it names here.
    virtual PlacementAnswer joinOrCreate(const std::string& appKey, Carrier carrier, const std::string& room,
                                         const std::string& ticket, uint32_t maxMembers, double nowMs) = 0;
    /// Claims for a private room about to be made here the first of `codes` that no room of the pool
    /// holds: local, with `room` the code claimed; refused when every one is taken; unavailable when the
    /// directory cannot be asked (the core then keeps codes unique on this node alone). May be pending.
    virtual PlacementAnswer claimCode(const std::string& appKey, const std::vector<std::string>& codes,
                                      double nowMs) = 0;
    /// A join by code: the room holding it, here or on another node, with the member's place claimed;
    /// refused with kNoSuchCode when no room of the pool holds it, or with the room's own refusal (full,
    /// closed). May be pending.
    virtual PlacementAnswer joinByCode(const std::string& appKey, Carrier carrier, const std::string& code,
                                       double nowMs) = 0;
    /// A local room was made or its members or flags changed. `arrivedTicket`: the ticket of the member
    /// that just entered, if it came with one.
    virtual void roomChanged(const RoomListing& room, const std::string& arrivedTicket, double nowMs) = 0;
    /// A local room closed (its last member left).
    virtual void roomRemoved(const std::string& appKey, const std::string& room, double nowMs) = 0;
    /// The answers that came since the last call to questions answered `pending`, each numbered as
    /// its question; never `pending` themselves. Every pending question is answered once.
    virtual std::vector<PlacementAnswer> takeAnswers() { return {}; }
};

}  // namespace zt::net
