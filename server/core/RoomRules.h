#pragma once
// What an application allows its members to do in a room, beyond the service's own checks. The room core
// is generic and asks; the server's configuration decides (the game's rules live with the server).
// Without rules every write, event, call and record is allowed.
//
// Two levels: `RoomRules` is shared by every room and judges what needs no history (the shape of a
// property write, a room's creation properties); each room gets its own `RoomReferee` from it, which
// sees the room's events, calls, stream records and members as they pass and judges what needs the
// match's state (who is alive, who may score).
#include "platform/core/Result.h"
#include "platform/wire/Protocol.h"
#include "platform/wire/Value.h"

#include <cstdint>
#include <memory>
#include <string>

namespace zt::net {

struct RoomQuotas;

/// The member a request comes from, as the room knows it.
struct RoomSender {
    int32_t actor = 0;
    bool isMaster = false;
};

/// One room's judge: made when the room is, gone with it. Every hook is told the time; a refusal's
/// message is logged by the core (rate-limited) and the request dropped.
class RoomReferee {
  public:
    virtual ~RoomReferee() = default;

    /// A member entered or took a new name: `nickname` is cleaned and unique in the room.
    virtual void memberNamed(int32_t actor, const std::string& nickname) = 0;
    virtual void memberLeft(int32_t actor, double nowMs) = 0;

    /// A property write that the shared rules allowed and whose expected values hold, just before the
    /// room applies it: accepting it may spend what the room granted the writer.
    virtual Result<void> allowPropertyWrite(const RoomSender& from, const ValueTable& current,
                                            const ValueTable& changes, double nowMs) = 0;
    /// An event to pass on. `content` may be rewritten (the version every receiver and the cache get).
    virtual Result<void> allowEvent(const RoomSender& from, uint8_t code, Value& content, double nowMs) = 0;
    /// The member whose quotas pay for passing this event on: `from.actor` for its own, another member
    /// for an answer that member asked the sender for. Asked only of events allowEvent let through.
    virtual int32_t payerOf(const RoomSender& from, uint8_t code, const Value& content) = 0;
    /// A remote call to pass on (the core has checked that calls to others come from the view's owner).
    virtual Result<void> allowCall(const RoomSender& from, const RpcRequest& call, double nowMs) = 0;
    /// A stream record of one of the sender's own views.
    virtual Result<void> allowRecord(const RoomSender& from, const ViewRecord& record, double nowMs) = 0;
};

class RoomRules {
  public:
    virtual ~RoomRules() = default;

    struct PropertyWrite {
        const ValueTable& current;   ///< the room's properties before the write; empty at creation
        const ValueTable& changes;   ///< what the member asks to set (a nil value removes the key)
        const ValueTable& expected;  ///< the values it expects the keys to hold
        bool byMaster = false;       ///< from the master client, or from the creator at creation
        bool atCreation = false;
    };
    /// Whether the write may go ahead; a failure's message is told to the member.
    virtual Result<void> checkRoomProperties(const PropertyWrite& write) const = 0;

    /// The judge of one new room; null when the application judges nothing beyond property writes.
    virtual std::unique_ptr<RoomReferee> newReferee(const RoomQuotas&) const { return nullptr; }
};

}  // namespace zt::net
