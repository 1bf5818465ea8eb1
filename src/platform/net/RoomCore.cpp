/*
 * Runs the rooms of a service without doing any network work of its own. Connections and encoded
 * requests come in through peerConnected(), receive() and peerDisconnected(), handle() sends each
 * request to its operation, and answers gather in one queue that the caller empties with
 * takeOutgoing(). A peer must greet with hello before it can do more than ping, and must be in a
 * room before the room operations apply. Rooms are owned by serial and also found by application
 * key and name, and both indexes must change together. An optional placement service may send a
 * peer elsewhere, and is told when rooms change.
 */
#include "platform/net/RoomCore.h"

#include "platform/core/Log.h"

#include <algorithm>

namespace zt::net {

namespace {

// Compared with the string's size, so it counts bytes and not characters; a name of exactly 128
// still passes.
constexpr std::size_t kMaxRoomNameLength = 128;

/// Whether a cached event's content is selected by a removal request's content filter.
bool matchesFilter(const Value& content, const Value& filter) {
    // A nil filter selects everything. A table filter selects any table that holds at least its
    // entries: {1: 5} selects {1: 5, 2: 9} but neither {1: 6} nor a plain 5. Any other filter must
    // equal the content.
    if (filter.isNil()) return true;
    const ValueTable* wanted = filter.as<ValueTable>();
    if (!wanted) return content == filter;
    const ValueTable* table = content.as<ValueTable>();
    if (!table) return false;
    for (const auto& [key, value] : *wanted) {
        const Value* held = table->find(key);
        if (!held || !(*held == value)) return false;
    }
    return true;
}

MemberInfo infoOf(int32_t actor, const std::string& nickname, const ValueTable& properties) {
    return MemberInfo{actor, nickname, properties};
}

}  // namespace

// The pointer leads into the room's member list, so it must not be used after someone enters or
// leaves. Null when no member has that actor number.
RoomCore::Member* RoomCore::Room::member(int32_t actor) {
    auto it =
        std::find_if(members.begin(), members.end(), [actor](const Member& m) { return m.actor == actor; });
    return it == members.end() ? nullptr : &*it;
}

RoomCore::RoomCore(RoomCoreConfig config) : _config(config), _nameState(config.seed) {
    // create() puts its creator into the new room at once and caps the room's size by this limit,
    // so the limit may not be below one member.
    if (_config.maxMembersPerRoom == 0) _config.maxMembersPerRoom = 1;
}

RoomCore::~RoomCore() = default;

// A repeated connect first runs the whole disconnect path, so the old session leaves its room.
// Without it, emplace() would keep the old entry and the new connection would inherit its greeting
// and room.
void RoomCore::peerConnected(PeerId peer, double /*nowMs*/) {
    if (_peers.contains(peer)) {
        log::warn("room service: peer {} connected twice; the old session ends", peer);
        peerDisconnected(peer, 0);
    }
    _peers.emplace(peer, Peer{});
}

// Leaving the room comes before the erase because removeFromRoom() works on the peer entry. An
// unknown id is ignored, which covers peers this class has already erased itself, after a refused
// hello or a kick.
void RoomCore::peerDisconnected(PeerId peer, double nowMs) {
    auto it = _peers.find(peer);
    if (it == _peers.end()) return;
    removeFromRoom(it->second, nowMs);
    _peers.erase(it);
}

// A message that cannot be decoded is logged and dropped, and the session goes on. The decoder
// applies the configured limits, so handle() sees only requests that passed them.
void RoomCore::receive(PeerId peer, std::span<const uint8_t> bytes, double nowMs) {
    if (!_peers.contains(peer)) {
        log::warn("room service: {} bytes from unknown peer {} dropped", bytes.size(), peer);
        return;
    }
    Result<Request> request = decodeRequest(bytes, _config.limits);
    if (!request) {
        log::warn("room service: malformed message from peer {} dropped: {}", peer, request.error());
        return;
    }
    handle(peer, request.value(), nowMs);
}

// The order of the checks is the rule for what a peer may do: ping at any time, then hello, then
// joining, creating and renaming once greeted, and the rest only in a room. A new request type
// belongs behind the check it relies on.
void RoomCore::handle(PeerId id, const Request& request, double nowMs) {
    auto it = _peers.find(id);
    if (it == _peers.end()) {
        log::warn("room service: {} from unknown peer {} dropped", nameOf(request), id);
        return;
    }
    // hello() may erase this entry, after which the reference dangles; that branch therefore
    // returns at once.
    Peer& peer = it->second;

    if (auto* ping = std::get_if<PingRequest>(&request)) {
        send(id, PongMessage{ping->clientTimeMs, nowMs});
        return;
    }
    if (auto* h = std::get_if<HelloRequest>(&request)) {
        hello(id, peer, *h, nowMs);
        return;
    }
    if (!peer.greeted) {
        log::warn("room service: {} from peer {} before hello dropped", nameOf(request), id);
        return;
    }

    // Operations of a member that is not in a room.
    if (std::holds_alternative<JoinRandomRoomRequest>(request)) {
        joinRandom(id, peer, nowMs);
        return;
    }
    if (auto* r = std::get_if<CreateRoomRequest>(&request)) {
        create(id, peer, *r, nowMs);
        return;
    }
    if (auto* r = std::get_if<JoinRoomRequest>(&request)) {
        joinByName(id, peer, *r, nowMs);
        return;
    }
    if (auto* r = std::get_if<SetNicknameRequest>(&request)) {
        setNickname(peer, *r);
        return;
    }

    // Operations inside a room.
    if (!peer.room) {
        log::warn("room service: {} from peer {} outside a room dropped", nameOf(request), id);
        return;
    }
    if (std::holds_alternative<LeaveRoomRequest>(request)) {
        // The peer is out of the member list before the others are told, so the leaver gets only
        // LeftRoomMessage and no MemberLeftMessage about itself.
        removeFromRoom(peer, nowMs);
        send(id, LeftRoomMessage{});
    } else if (auto* props = std::get_if<SetRoomPropertiesRequest>(&request)) {
        setRoomProperties(id, peer, *props);
    } else if (auto* memberProps = std::get_if<SetMemberPropertiesRequest>(&request)) {
        setMemberProperties(peer, *memberProps);
    } else if (auto* flags = std::get_if<SetRoomFlagsRequest>(&request)) {
        setRoomFlags(peer, *flags, nowMs);
    } else if (auto* event = std::get_if<RaiseEventRequest>(&request)) {
        raiseEvent(peer, *event);
    } else if (auto* records = std::get_if<ViewRecordsRequest>(&request)) {
        viewRecords(peer, *records, nowMs);
    } else if (auto* call = std::get_if<RpcRequest>(&request)) {
        rpc(peer, *call);
    } else if (auto* kick = std::get_if<DisconnectMemberRequest>(&request)) {
        disconnectMember(peer, *kick, nowMs);
    }
}

// Hands over the queued messages in the order they were produced and leaves the queue empty, so
// each is handed out once. The order matters, for instance for a joiner whose room state must
// precede the cached events.
std::vector<Outgoing> RoomCore::takeOutgoing() {
    return std::exchange(_outgoing, {});
}

std::vector<RoomCore::RoomSummary> RoomCore::rooms() const {
    std::vector<RoomSummary> out;
    for (const auto& [serial, room] : _rooms) {
        RoomSummary s{room->appKey,       room->name, {},           room->masterActor,
                      room->cache.size(), room->open, room->visible};
        for (const Member& m : room->members)
            s.actors.push_back(m.actor);
        out.push_back(std::move(s));
    }
    return out;
}

// Checks the protocol first, then the game version, and marks the peer greeted only when both
// pass. A refused peer is forgotten at once; its farewell still goes out because the queue holds
// the peer's id and not its entry.
void RoomCore::hello(PeerId id, Peer& peer, const HelloRequest& r, double nowMs) {
    if (peer.greeted) {
        log::warn("room service: second hello from peer {} ignored", id);
        return;
    }
    if (r.protocol != kProtocolVersion) {
        log::warn("room service: peer {} speaks protocol {}, this service {}", id, r.protocol,
                  kProtocolVersion);
        send(id, DisconnectMessage{DisconnectCause::protocolMismatch}, true);
        _peers.erase(id);
        return;
    }
    // An empty list of versions means every game version is served.
    if (!_config.gameVersions.empty() && std::find(_config.gameVersions.begin(), _config.gameVersions.end(),
                                                   r.gameVersion) == _config.gameVersions.end()) {
        log::warn("room service: peer {} runs game version \"{}\", which this service does not serve", id,
                  r.gameVersion.substr(0, 64));
        send(id, DisconnectMessage{DisconnectCause::versionMismatch}, true);
        _peers.erase(id);
        return;
    }
    peer.greeted = true;
    // The separator cannot be confused with text inside either part.
    peer.appKey = r.appId + '\0' + r.gameVersion;
    // Kept on the peer, not only on the member, so that it lasts from room to room; enter() copies
    // it into each new member.
    peer.nickname = r.nickname;
    send(id, WelcomeMessage{nowMs});
}

// With a placement service its answer comes first: remote redirects, refused fails, local names a
// room here. When it is unavailable, or the named room can no longer take anyone, the choice falls
// back to this core's own rooms.
void RoomCore::joinRandom(PeerId id, Peer& peer, double nowMs) {
    if (peer.room) {
        fail(id, Operation::joinRandomRoom, "already in a room");
        return;
    }
    if (_config.placement) {
        const PlacementAnswer answer = _config.placement->joinRandom(peer.appKey, nowMs);
        switch (answer.kind) {
            case PlacementAnswer::Kind::remote:
                // The answer already carries a particular room, so the client is told to join by
                // name and not to ask for a random room again.
                redirect(id, Operation::joinRoom, answer);
                return;
            case PlacementAnswer::Kind::refused:
                fail(id, Operation::joinRandomRoom, "no open room with space");
                return;
            case PlacementAnswer::Kind::local: {
                auto it = _roomsByName.find({peer.appKey, answer.room});
                Room* room = it == _roomsByName.end() ? nullptr : it->second;
                // The actor number limit counts as well as the space: numbers are not reused
                // within a room, so one that has handed out its last number takes nobody, even
                // with few members left.
                if (room && room->open && room->members.size() < room->maxMembers &&
                    room->nextActor <= kMaxActorNumber) {
                    enter(id, peer, *room, nowMs, answer.ticket);
                    return;
                }
                break;  // the listing was behind this core: choose here
            }
            case PlacementAnswer::Kind::unavailable:
                break;
        }
    }
    if (Room* room = localRandomRoom(peer.appKey)) {
        enter(id, peer, *room, nowMs);
        return;
    }
    fail(id, Operation::joinRandomRoom, "no open room with space");
}

// Takes the first room that fits, with no attempt to balance. Only visible rooms count here, while
// joinByName() also admits to invisible ones.
RoomCore::Room* RoomCore::localRandomRoom(const std::string& appKey) {
    for (auto& [serial, room] : _rooms) {
        if (room->appKey == appKey && room->open && room->visible &&
            room->members.size() < room->maxMembers && room->nextActor <= kMaxActorNumber)
            return room.get();
    }
    return nullptr;
}

void RoomCore::redirect(PeerId id, Operation operation, const PlacementAnswer& answer) {
    send(id, RedirectMessage{operation, answer.address, answer.room, answer.ticket});
}

// Checks what can be settled here before asking the placement service, so a peer already in a
// room, a long name or a taken name never reaches it. An answer other than remote or refused means
// the room is made here.
void RoomCore::create(PeerId id, Peer& peer, const CreateRoomRequest& r, double nowMs) {
    if (peer.room) {
        fail(id, Operation::createRoom, "already in a room");
        return;
    }
    if (r.name.size() > kMaxRoomNameLength) {
        fail(id, Operation::createRoom, "room name too long");
        return;
    }
    // An empty name asks for a generated one. Names need to be unique only within one application
    // key, so two game versions may each have a room "a".
    std::string name = r.name.empty() ? newRoomName(peer.appKey) : r.name;
    if (_roomsByName.contains({peer.appKey, name})) {
        fail(id, Operation::createRoom, "a room of that name exists");
        return;
    }
    if (_config.placement) {
        const PlacementAnswer answer = _config.placement->create(peer.appKey, r.ticket, nowMs);
        if (answer.kind == PlacementAnswer::Kind::remote) {
            redirect(id, Operation::createRoom, answer);
            return;
        }
        if (answer.kind == PlacementAnswer::Kind::refused) {
            fail(id, Operation::createRoom, answer.reason);
            return;
        }
    }
    auto room = std::make_unique<Room>();
    room->serial = _nextRoomSerial++;
    room->appKey = peer.appKey;
    room->name = std::move(name);
    // Zero asks for the service's limit, and larger wishes are cut to it. With a limit of 4, a
    // request for 0 or 10 gives 4, and one for 2 gives 2.
    room->maxMembers =
        r.maxMembers == 0 ? _config.maxMembersPerRoom : std::min(r.maxMembers, _config.maxMembersPerRoom);
    room->open = r.open;
    room->visible = r.visible;
    room->properties.merge(r.properties);
    // The reference outlives the move below, since the map takes over the pointer and the room
    // itself stays where it is. The name index and peer.room point to the same object.
    Room& ref = *room;
    _roomsByName[{ref.appKey, ref.name}] = &ref;
    _rooms.emplace(ref.serial, std::move(room));
    // Both indexes hold the room by now, but it has no members until enter() runs.
    if (_roomWatcher) _roomWatcher(true, ref.name, id);
    enter(id, peer, ref, nowMs, r.ticket);
}

// Unlike a random join, a refusal by the placement service ends the attempt, with its reason
// passed on. Otherwise the room must exist here, be open and have space.
void RoomCore::joinByName(PeerId id, Peer& peer, const JoinRoomRequest& r, double nowMs) {
    if (peer.room) {
        fail(id, Operation::joinRoom, "already in a room");
        return;
    }
    auto it = _roomsByName.find({peer.appKey, r.name});
    if (_config.placement) {
        const PlacementAnswer answer = _config.placement->joinNamed(peer.appKey, r.name, r.ticket, nowMs);
        if (answer.kind == PlacementAnswer::Kind::remote) {
            redirect(id, Operation::joinRoom, answer);
            return;
        }
        if (answer.kind == PlacementAnswer::Kind::refused) {
            fail(id, Operation::joinRoom, answer.reason);
            return;
        }
    }
    if (it == _roomsByName.end()) {
        fail(id, Operation::joinRoom, "no such room");
        return;
    }
    Room& room = *it->second;
    if (!room.open) {
        fail(id, Operation::joinRoom, "the room is closed");
    } else if (room.members.size() >= room.maxMembers || room.nextActor > kMaxActorNumber) {
        fail(id, Operation::joinRoom, "the room is full");
    } else {
        enter(id, peer, room, nowMs, r.ticket);
    }
}

// Checks nothing itself: callers make sure that the peer is in no room and that the room has space
// and actor numbers left.
void RoomCore::enter(PeerId id, Peer& peer, Room& room, double nowMs, const std::string& ticket) {
    const int32_t actor = room.nextActor++;
    // Taken before the joiner is added, so that it does not get the notice of its own entry; it
    // learns of itself from JoinedMessage.
    const std::vector<PeerId> others = membersOf(room);
    room.members.push_back(Member{actor, id, peer.nickname, {}});
    // Zero means no master yet, so the first to enter a new room becomes its master client.
    if (room.masterActor == 0) room.masterActor = actor;
    peer.room = &room;
    peer.actor = actor;

    JoinedMessage joined{room.name, room.maxMembers, room.open,        room.visible, room.properties,
                         {},        actor,           room.masterActor, nowMs};
    for (const Member& m : room.members)
        joined.members.push_back(infoOf(m.actor, m.nickname, m.properties));
    // Queued ahead of the cached events, so that the joiner knows its room, its actor number and
    // the members before events from them arrive.
    send(id, std::move(joined));
    if (!others.empty()) sendTo(others, MemberEnteredMessage{infoOf(actor, peer.nickname, {})});
    // The joiner meets what is already in the room, in the order it was cached.
    for (const CachedEvent& e : room.cache)
        send(id, EventMessage{e.code, e.content, e.sender});
    listed(room, nowMs, ticket);
}

// Reports the room as it stands now, so it is called after the change. Rooms that have emptied are
// reported through roomRemoved() instead.
void RoomCore::listed(const Room& room, double nowMs, const std::string& arrivedTicket) {
    if (!_config.placement) return;
    _config.placement->roomChanged(
        RoomListing{room.appKey, room.name, static_cast<uint32_t>(room.members.size()), room.maxMembers,
                    room.open, room.visible},
        arrivedTicket, nowMs);
}

// The one way out of a room, shared by leaving, disconnecting and being kicked. It may destroy the
// room, so a caller must not touch the room afterwards unless another member is sure to remain.
// Does nothing for a peer that is in no room.
void RoomCore::removeFromRoom(Peer& peer, double nowMs) {
    Room* room = peer.room;
    if (!room) return;
    const int32_t actor = peer.actor;
    peer.room = nullptr;
    peer.actor = 0;

    std::erase_if(room->members, [actor](const Member& m) { return m.actor == actor; });
    // What a member cached (its fighters' announcements) leaves with it.
    std::erase_if(room->cache, [actor](const CachedEvent& e) { return e.sender == actor; });

    // The room goes with its last member. The watcher, the placement service and the name index
    // all read the room's own strings, so erasing it from the owning map must come last.
    if (room->members.empty()) {
        if (_roomWatcher) _roomWatcher(false, room->name, 0);
        if (_config.placement) _config.placement->roomRemoved(room->appKey, room->name, nowMs);
        _roomsByName.erase({room->appKey, room->name});
        _rooms.erase(room->serial);
        return;
    }
    // Members are appended as they enter, so the front is the one who has been there longest: when
    // master 1 leaves 1, 2 and 3, actor 2 takes over. This precedes the notice, which carries the
    // new master.
    if (room->masterActor == actor) room->masterActor = room->members.front().actor;
    sendTo(membersOf(*room), MemberLeftMessage{actor, room->masterActor});
    listed(*room, nowMs);
}

// Also allowed outside a room, where it only sets the name for the next entry. The empty table in
// the notice means that no properties changed.
void RoomCore::setNickname(Peer& peer, const SetNicknameRequest& r) {
    peer.nickname = r.nickname;
    if (!peer.room) return;
    if (Member* m = peer.room->member(peer.actor)) m->nickname = r.nickname;
    sendTo(membersOf(*peer.room), MemberChangedMessage{peer.actor, r.nickname, {}});
}

// A compare-and-set: every expected value is checked before anything is merged, so a failed
// request changes nothing. Of two members who both expect "turn" to be 1 and set it to 2, the
// first wins and the second gets a failure.
void RoomCore::setRoomProperties(PeerId id, Peer& peer, const SetRoomPropertiesRequest& r) {
    Room& room = *peer.room;
    for (const auto& [key, value] : r.expected) {
        const Value* held = room.properties.find(key);
        // An expected nil means that the property must be absent.
        const bool matches = value.isNil() ? held == nullptr : held != nullptr && *held == value;
        if (!matches) {
            fail(id, Operation::setRoomProperties,
                 "property \"" + key + "\" does not hold the expected value");
            return;
        }
    }
    if (r.changes.empty()) return;
    room.properties.merge(r.changes);
    sendTo(membersOf(room), RoomPropertiesChangedMessage{r.changes, peer.actor});
}

void RoomCore::setMemberProperties(Peer& peer, const SetMemberPropertiesRequest& r) {
    if (r.changes.empty()) return;
    Room& room = *peer.room;
    if (Member* m = room.member(peer.actor)) m->properties.merge(r.changes);
    // The missing nickname tells receivers that the name stays as it was. The sender gets the
    // notice too.
    sendTo(membersOf(room), MemberChangedMessage{peer.actor, std::nullopt, r.changes});
}

void RoomCore::setRoomFlags(Peer& peer, const SetRoomFlagsRequest& r, double nowMs) {
    Room& room = *peer.room;
    if (room.masterActor != peer.actor) {
        log::warn("room service: actor {} is not the master client and cannot change room flags", peer.actor);
        return;
    }
    // A flag left out of the request keeps its value, but the notice always carries both.
    if (r.open) room.open = *r.open;
    if (r.visible) room.visible = *r.visible;
    sendTo(membersOf(room), RoomFlagsChangedMessage{room.open, room.visible});
    listed(room, nowMs);
}

void RoomCore::raiseEvent(Peer& peer, const RaiseEventRequest& r) {
    Room& room = *peer.room;
    // A removal only edits the cache and is not passed on to anyone. Code 0 stands for every code,
    // and the content filter narrows the choice further.
    if (r.caching == EventCaching::removeFromRoomCache) {
        // Any member may withdraw what it cached itself; only the master client edits everyone's.
        const bool master = room.masterActor == peer.actor;
        std::erase_if(room.cache, [&](const CachedEvent& e) {
            return (master || e.sender == peer.actor) && (r.code == 0 || e.code == r.code) &&
                   matchesFilter(e.content, r.content);
        });
        return;
    }
    // Caching does not depend on the receivers: an event raised by a lone member for others
    // reaches nobody now, but is replayed to those who enter later.
    if (r.caching == EventCaching::addToRoomCache)
        room.cache.push_back(CachedEvent{peer.actor, r.code, r.content});

    std::vector<PeerId> to;
    switch (r.receivers) {
        case Receivers::others:
            to = membersOf(room, peer.actor);
            break;
        case Receivers::all:
            to = membersOf(room);
            break;
        case Receivers::masterClient:
            // The master client may be the sender, who then gets its own event back.
            if (Member* m = room.member(room.masterActor)) to.push_back(m->peer);
            break;
    }
    if (!to.empty()) sendTo(std::move(to), EventMessage{r.code, r.content, peer.actor});
}

// Takes the request by value so that it can drop records and move the rest on. A member may stream
// only for views whose id carries its own actor number; other records are dropped singly and the
// valid ones still go out.
void RoomCore::viewRecords(Peer& peer, ViewRecordsRequest r, double nowMs) {
    const int32_t actor = peer.actor;
    const auto foreign = std::erase_if(r.records, [actor](const ViewRecord& record) {
        return !isValidViewId(record.viewId) || ownerOfViewId(record.viewId) != actor;
    });
    if (foreign > 0) {
        log::warn("room service: actor {} streamed {} record(s) for views it does not own; dropped", actor,
                  foreign);
    }
    if (r.records.empty()) return;
    std::vector<PeerId> to = membersOf(*peer.room, actor);
    if (!to.empty()) sendTo(std::move(to), ViewRecordsMessage{actor, nowMs, std::move(r.records)});
}

void RoomCore::rpc(Peer& peer, const RpcRequest& r) {
    Room& room = *peer.room;
    if (!isValidViewId(r.viewId)) {
        log::warn("room service: call \"{}\" from actor {} names no valid view", r.method.substr(0, 64),
                  peer.actor);
        return;
    }
    const int32_t owner = ownerOfViewId(r.viewId);
    RpcMessage message{r.viewId, r.method, r.args, peer.actor};
    if (r.target == RpcTarget::owner) {
        // When the owner has left the room the call is dropped without an answer. An owner that
        // calls its own view gets the call back through the service.
        if (Member* m = room.member(owner)) send(m->peer, std::move(message));
        return;
    }
    // Calling everyone else through a view is reserved for its owner, whereas any member may call
    // the owner.
    if (owner != peer.actor) {
        log::warn("room service: actor {} called others through view {} that it does not own; dropped",
                  peer.actor, r.viewId);
        return;
    }
    std::vector<PeerId> to = membersOf(room, peer.actor);
    if (!to.empty()) sendTo(std::move(to), std::move(message));
}

void RoomCore::disconnectMember(Peer& peer, const DisconnectMemberRequest& r, double nowMs) {
    Room& room = *peer.room;
    if (room.masterActor != peer.actor) {
        log::warn("room service: actor {} is not the master client and cannot disconnect members",
                  peer.actor);
        return;
    }
    Member* target = room.member(r.actor);
    if (!target || r.actor == peer.actor) {
        log::warn("room service: master client {} asked to disconnect actor {}, who is not another member",
                  peer.actor, r.actor);
        return;
    }
    // Copied out first, because removeFromRoom() erases the member that target points to. The room
    // itself survives, since the master client stays in it.
    const PeerId targetPeer = target->peer;
    auto it = _peers.find(targetPeer);
    if (it == _peers.end()) return;
    removeFromRoom(it->second, nowMs);
    _peers.erase(it);
    send(targetPeer, DisconnectMessage{DisconnectCause::kickedByMaster}, true);
}

// Only queues. With closeAfter the connection is to end once this message is out, so it must be
// the last one for that peer.
void RoomCore::send(PeerId to, ServerMessage message, bool closeAfter) {
    _outgoing.push_back(Outgoing{{to}, std::move(message), closeAfter});
}

void RoomCore::sendTo(std::vector<PeerId> to, ServerMessage message) {
    _outgoing.push_back(Outgoing{std::move(to), std::move(message), false});
}

// Gives the peers in order of entry, leaving out the member whose actor number is except.
std::vector<PeerId> RoomCore::membersOf(const Room& room, int32_t except) const {
    std::vector<PeerId> out;
    out.reserve(room.members.size());
    for (const Member& m : room.members) {
        if (m.actor != except) out.push_back(m.peer);
    }
    return out;
}

void RoomCore::fail(PeerId to, Operation operation, std::string reason) {
    send(to, OperationFailedMessage{operation, std::move(reason)});
}

// Keeps drawing until the name is free for this application key. The low 48 bits become twelve hex
// digits padded with zeros, so 0x2a gives "00000000002a".
std::string RoomCore::newRoomName(const std::string& appKey) {
    for (;;) {
        // splitmix64: unpredictable enough that names of invisible rooms are not guessed in passing.
        uint64_t z = (_nameState += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        z ^= z >> 31;
        std::string name = fmt::format("{:012x}", z & 0xffffffffffffull);
        if (!_roomsByName.contains({appKey, name})) return name;
    }
}

}  // namespace zt::net
