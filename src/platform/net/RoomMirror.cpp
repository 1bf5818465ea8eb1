/*
 * Mirrors one joined room in a single optional; without it the changes are dropped and the lookups
 * give nullptr. enter() builds the room, and members stay sorted by actor number from then on.
 * Room properties live in two tables: the service's changes merge into both, local writes only
 * into the shown one, and restoreServiceProperties() compares the two to undo the difference. The
 * flags and the members' properties have one copy each, shared by local writes and service
 * updates.
 */
#include "platform/net/RoomMirror.h"

#include <algorithm>

namespace zt::net {

namespace {

NetMember memberFrom(const MemberInfo& info, int32_t localActor) {
    return NetMember{info.actor, info.nickname, info.properties, info.actor == localActor};
}

}  // namespace

const NetMember* RoomMirror::member(int32_t actor) const {
    if (!_room) return nullptr;
    for (const NetMember& m : _room->members) {
        if (m.actorNumber == actor) return &m;
    }
    return nullptr;
}

NetMember* RoomMirror::findMember(int32_t actor) {
    // The member belongs to this non-const object, so the cast is legal and one scan serves both
    // lookups.
    return const_cast<NetMember*>(std::as_const(*this).member(actor));
}

void RoomMirror::enter(JoinedMessage& m, bool offline, std::optional<RoomCodeMessage> code) {
    NetRoom room;
    // The name and properties are moved out of `m`, so the caller must not read them there
    // afterwards.
    room.name = std::move(m.room);
    room.maxMembers = m.maxMembers;
    room.open = m.open;
    room.visible = m.visible;
    room.properties = std::move(m.properties);
    for (const MemberInfo& info : m.members)
        room.members.push_back(memberFrom(info, m.localActor));
    // memberEntered() does a binary search on this order.
    std::sort(room.members.begin(), room.members.end(),
              [](const NetMember& a, const NetMember& b) { return a.actorNumber < b.actorNumber; });
    room.masterActor = m.masterActor;
    room.localActor = m.localActor;
    room.offline = offline;
    if (code) {
        room.code = std::move(code->code);
        room.hostActor = code->hostActor;
    }
    // Replaces any earlier room, so pointers got from room() or member() before this no longer
    // hold.
    _room = JoinedRoom{std::move(room), {}};
    // Copied from `_room` because `room` has been moved from; equal tables mean nothing to restore
    // yet.
    _room->serviceProperties = _room->properties;
}

const NetMember* RoomMirror::memberEntered(const MemberInfo& info) {
    if (!_room || findMember(info.actor)) return nullptr;
    auto& list = _room->members;
    // With members 1, 3 and 7, newcomer 4 goes in before 7. Inserting may move the list, so member
    // pointers handed out earlier must not be kept.
    auto at = std::upper_bound(list.begin(), list.end(), info.actor,
                               [](int32_t actor, const NetMember& x) { return actor < x.actorNumber; });
    return &*list.insert(at, memberFrom(info, _room->localActor));
}

std::optional<RoomMirror::Departure> RoomMirror::memberLeft(int32_t actor, int32_t masterActor) {
    if (!_room) return std::nullopt;
    auto& list = _room->members;
    auto it =
        std::find_if(list.begin(), list.end(), [&](const NetMember& x) { return x.actorNumber == actor; });
    if (it == list.end()) return std::nullopt;
    // The switch is judged before masterActor is overwritten below, and the member is moved out
    // before its slot is erased.
    Departure departure{std::move(*it), masterActor != _room->masterActor};
    list.erase(it);
    _room->masterActor = masterActor;
    return departure;
}

const NetMember* RoomMirror::memberChanged(MemberChangedMessage& m) {
    NetMember* member = findMember(m.actor);
    if (!member) return nullptr;
    if (m.nickname) member->nickname = *m.nickname;
    member->properties.merge(m.changes);
    return member;
}

void RoomMirror::propertiesChanged(const ValueTable& changes) {
    if (!_room) return;
    _room->properties.merge(changes);
    _room->serviceProperties.merge(changes);
}

void RoomMirror::flagsChanged(bool open, bool visible) {
    if (!_room) return;
    _room->open = open;
    _room->visible = visible;
}

void RoomMirror::writeProperties(const ValueTable& changes) {
    if (_room) _room->properties.merge(changes);
}

void RoomMirror::writeLocalMemberProperties(const ValueTable& changes) {
    // Without a room localActor() gives 0 and findMember() gives nullptr, so nothing is written.
    if (NetMember* self = findMember(localActor())) self->properties.merge(changes);
}

void RoomMirror::writeOpen(bool open) {
    if (_room) _room->open = open;
}

void RoomMirror::writeVisible(bool visible) {
    if (_room) _room->visible = visible;
}

ValueTable RoomMirror::restoreServiceProperties() {
    // The service answers requests in order, so its word so far includes every write it took before
    // the refused one; writes of ours after it show again with their echoes.
    ValueTable changes;
    if (!_room || _room->properties == _room->serviceProperties) return changes;
    // With {a:2, b:1} shown and {a:1, c:3} from the service, the result is a:1, b as an empty
    // Value, and c:3.
    for (const auto& [key, value] : _room->properties) {
        const Value* held = _room->serviceProperties.find(key);
        if (!held)
            changes.set(key, Value());
        else if (!(*held == value))
            changes.set(key, *held);
    }
    // Keys the shown table lacks are missed by the loop above, which walks only that table.
    for (const auto& [key, value] : _room->serviceProperties)
        if (!_room->properties.contains(key)) changes.set(key, value);
    _room->properties = _room->serviceProperties;
    return changes;
}

}  // namespace zt::net
