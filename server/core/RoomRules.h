#pragma once
// What an application allows its members to write into a room's properties, beyond the service's own
// checks. The room core is generic and asks; the server's configuration decides (the game's rules live
// with the server). Without rules every write is allowed.
#include "platform/wire/Value.h"

#include <string>

namespace zt::net {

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
    /// Empty when the write may go ahead; otherwise the reason for refusing it, told to the member.
    virtual std::string checkRoomProperties(const PropertyWrite& write) const = 0;
};

}  // namespace zt::net
