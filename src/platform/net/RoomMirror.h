#pragma once
// The room this client is in, as the service has told it: its members, master client, flags and
// properties. The service's messages are applied here; this member's own writes show at once and are
// taken back when the service refuses them.
#include "platform/net/NetListener.h"
#include "platform/wire/Protocol.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zt::net {

/// The current room as this client sees it.
struct NetRoom {
    std::string name;
    uint8_t maxMembers = 0;
    bool open = true;
    bool visible = true;
    ValueTable properties;
    std::vector<NetMember> members;  ///< in actor-number order (the service's member order)
    int32_t masterActor = 0;
    int32_t localActor = 0;
    bool offline = false;
    std::string code;       ///< a private room's code (empty for other rooms)
    int32_t hostActor = 0;  ///< a private room's maker; 0 for other rooms
};

class RoomMirror {
  public:
    bool present() const { return _room.has_value(); }
    /// nullptr when there is no room.
    const NetRoom* room() const { return _room ? &*_room : nullptr; }
    int32_t localActor() const { return _room ? _room->localActor : 0; }
    bool localIsMaster() const { return _room && _room->masterActor == _room->localActor; }
    const NetMember* member(int32_t actor) const;

    /// The service put this client in the room `m` describes; `code` is a private room's, heard
    /// just before.
    void enter(JoinedMessage& m, bool offline, std::optional<RoomCodeMessage> code);
    void leave() { _room.reset(); }

    /// A member the service announced; nullptr when it was known already.
    const NetMember* memberEntered(const MemberInfo& info);
    struct Departure {
        NetMember member;
        bool masterSwitched = false;
    };
    /// The member that left and whether the master client changed with it; nothing for an unknown one.
    std::optional<Departure> memberLeft(int32_t actor, int32_t masterActor);
    /// The member after the change; nullptr for an unknown one.
    const NetMember* memberChanged(MemberChangedMessage& m);
    /// The service's word on the room's properties.
    void propertiesChanged(const ValueTable& changes);
    void flagsChanged(bool open, bool visible);

    /// This member's own writes, shown before the service answers them.
    void writeProperties(const ValueTable& changes);
    void writeLocalMemberProperties(const ValueTable& changes);
    void writeOpen(bool open);
    void writeVisible(bool visible);
    /// Takes back what refused writes changed locally; returns what changed, empty when nothing did.
    ValueTable restoreServiceProperties();

  private:
    NetMember* findMember(int32_t actor);

    /// The room, and its properties as the service last told them: without this member's own writes
    /// that it has not answered yet, which show in `properties` at once. A refused write goes back to
    /// these.
    struct JoinedRoom : NetRoom {
        ValueTable serviceProperties;
    };
    std::optional<JoinedRoom> _room;
};

}  // namespace zt::net
