/*
 * Keeps nodes, rooms and private codes in three maps and answers the directory's calls from them.
 * Each operation first fails if the store is switched to unreachable, then runs expire with the
 * caller's time, and only then reads or changes the maps. The private helpers rely on that order:
 * they take every room's node to be listed and every remaining claim to be live. Expired entries
 * are erased for good, so passing an earlier time later does not bring them back. No lock is taken
 * here, so calls from several threads must be kept apart by the callers.
 */
#include "server/directory/MemoryDirectory.h"

#include <algorithm>

namespace zt::net {

namespace {
constexpr const char* kUnreachable = "room directory unreachable";
}

// Serves the operations that return Result<bool>; the others build the same failure in their own
// result type.
Result<bool> MemoryDirectory::downError() const {
    return Result<bool>::failure(kUnreachable);
}

// Unlinks the room from its node and its code before erasing it, since both are found through the
// room's entry. The key must not refer to an element of the node's own rooms set, because it is
// read again after being erased there. An unknown key does nothing.
void MemoryDirectory::dropRoom(const RoomKey& key) {
    auto it = _rooms.find(key);
    if (it == _rooms.end()) return;
    auto node = _nodes.find(it->second.node);
    if (node != _nodes.end()) node->second.rooms.erase(key);
    // The code may have passed to another room, so it goes only if it still names this one.
    if (auto code = _codes.find(it->second.record.code); code != _codes.end() && code->second.room == key)
        _codes.erase(code);
    _rooms.erase(it);
}

// Nodes go first, because a room is also erased when its node is no longer listed. An entry whose
// time equals nowMs is already expired.
void MemoryDirectory::expire(double nowMs) {
    std::erase_if(_nodes, [&](const auto& entry) { return entry.second.expiresAt <= nowMs; });
    for (auto it = _rooms.begin(); it != _rooms.end();) {
        Room& room = it->second;
        std::erase_if(room.claims, [&](const auto& claim) { return claim.second <= nowMs; });
        it = room.expiresAt <= nowMs || !_nodes.contains(room.node) ? _rooms.erase(it) : std::next(it);
    }
    // Runs after the rooms are swept: a code past its time stays while its room is still listed,
    // so a room renewed without its code keeps it.
    std::erase_if(_codes, [&](const auto& entry) {
        return entry.second.expiresAt <= nowMs && !_rooms.contains(entry.second.room);
    });
}

bool MemoryDirectory::reaches(const Node& node, Carrier carrier) {
    return carrier == Carrier::datagram || !node.webSocketAddress.empty();
}

// Counts claims as taken places, so expired ones must be swept first. With a maximum of 8, 5
// members and 2 claims leave 1; a third claim leaves 0.
uint32_t MemoryDirectory::space(const Room& room) {
    const DirectoryRoom& r = room.record;
    if (!r.open) return 0;
    // Summed in 64 bits so it cannot wrap. Members plus claims may exceed the maximum, and the
    // comparison below keeps the subtraction from going under zero.
    const uint64_t used = uint64_t{r.members} + room.claims.size();
    return used >= r.maxMembers ? 0 : static_cast<uint32_t>(r.maxMembers - used);
}

Result<bool> MemoryDirectory::publish(const NodePublish& update, double nowMs) {
    if (_down) return downError();
    expire(nowMs);
    // Must be read before the next line, where operator[] creates a missing node.
    const bool known = _nodes.contains(update.node);
    Node& node = _nodes[update.node];
    node.address = update.address;
    node.webSocketAddress = update.webSocketAddress;
    node.load = update.load;
    // The fresh load replaces the estimate, so creations counted since the last publication start
    // again from zero.
    node.chosen = 0;
    // Only a heartbeat (a full publication) keeps a node alive; one that changes rooms between
    // heartbeats does not outlive its silence.
    if (update.full || !known) node.expiresAt = nowMs + update.ttlMs;

    std::set<RoomKey> listed;
    for (const DirectoryRoom& r : update.rooms) {
        RoomKey key{r.appKey, r.name};
        listed.insert(key);
        Room& room = _rooms[key];
        // Order 0 marks an entry just created by operator[], as numbering starts at 1. A held room
        // already has an order and this node, so it keeps its place in line and its maker's
        // ticket.
        if (room.order == 0 || room.node != update.node) {
            room.order = _nextOrder++;
            room.claims.clear();
        }
        room.record = r;
        room.node = update.node;
        room.expiresAt = nowMs + update.ttlMs;
        node.rooms.insert(key);
        if (!r.code.empty()) {
            // The claim becomes the room's: it lives as long as the room is listed.
            auto [code, fresh] = _codes.try_emplace(r.code, Code{key, 0});
            Code& held = code->second;
            // A claim has an application but an empty room name. Only a claim of the same
            // application may be taken over; a code held by another room stays with that room.
            const bool claim = held.room.second.empty() && held.room.first == key.first;
            if (fresh || claim || held.room == key) held = Code{key, room.expiresAt};
        }
    }
    // Comes after the listing, so a room both listed and removed in one update ends up removed.
    for (const DirectoryRoom& r : update.removed)
        dropRoom({r.appKey, r.name});
    if (update.full) {
        // Loops over a copy because dropRoom erases from node.rooms.
        for (const RoomKey& key : std::set<RoomKey>(node.rooms)) {
            if (!listed.contains(key)) dropRoom(key);
        }
    }
    for (const SeatRelease& s : update.released) {
        auto it = _rooms.find({s.appKey, s.room});
        if (it != _rooms.end()) it->second.claims.erase(s.ticket);
    }
    return true;
}

// Looks through all rooms and takes the lowest order: of orders 7 and 3, the room with 3 wins if
// it has space, is visible and can be reached.
std::optional<Placement> MemoryDirectory::claimOldest(const std::string& appKey, const std::string& ticket,
                                                      double claimTtlMs, double nowMs, Carrier carrier) {
    Room* best = nullptr;
    for (auto& [key, room] : _rooms) {
        if (key.first != appKey || !room.record.visible || space(room) == 0) continue;
        if (!reaches(_nodes[room.node], carrier)) continue;
        if (!best || room.order < best->order) best = &room;
    }
    if (!best) return std::nullopt;
    // Claims are keyed by ticket, so the same ticket claiming this room again renews its expiry
    // and does not take a second place.
    best->claims[ticket] = nowMs + claimTtlMs;
    const Node& node = _nodes[best->node];
    return Placement{best->record.name, best->node, node.address, node.webSocketAddress};
}

// The order of the checks decides which refusal is given, and the ticket is stored only after all
// pass, so a refusal changes nothing. Visibility is not checked: a hidden room can be joined by
// name.
NamedClaim MemoryDirectory::claimIn(const std::string& appKey, const std::string& room,
                                    const std::string& ticket, double claimTtlMs, double nowMs,
                                    Carrier carrier) {
    auto it = _rooms.find({appKey, room});
    if (it == _rooms.end()) return NamedClaim{std::nullopt, "no such room"};
    if (!it->second.record.open) return NamedClaim{std::nullopt, "the room is closed"};
    if (space(it->second) == 0) return NamedClaim{std::nullopt, "the room is full"};
    const Node& node = _nodes[it->second.node];
    if (!reaches(node, carrier))
        return NamedClaim{std::nullopt, "the room's node takes no WebSocket members"};
    it->second.claims[ticket] = nowMs + claimTtlMs;
    return NamedClaim{Placement{room, it->second.node, node.address, node.webSocketAddress}, {}};
}

// Only chooses; the caller raises chosen. Load 3 with 2 creations counts as 5 and loses to load 4
// with none. On a tie the lower node id stays, since the comparison is strict.
std::map<std::string, MemoryDirectory::Node>::iterator MemoryDirectory::leastLoadedNode(Carrier carrier) {
    auto best = _nodes.end();
    for (auto it = _nodes.begin(); it != _nodes.end(); ++it) {
        if (!reaches(it->second, carrier)) continue;
        if (best == _nodes.end() ||
            it->second.load + it->second.chosen < best->second.load + best->second.chosen)
            best = it;
    }
    return best;
}

// Callers make sure that the name is free and the node is listed; operator[] would otherwise add
// an empty node.
Placement MemoryDirectory::hold(const std::string& appKey, const std::string& name, const std::string& nodeId,
                                uint32_t maxMembers, const std::string& ticket, double claimTtlMs,
                                double nowMs) {
    // Not among the node's own rooms until it publishes the room: a heartbeat before that does not
    // take it away.
    Room& room = _rooms[{appKey, name}];
    room = Room{};
    room.record = DirectoryRoom{appKey, name, 0, maxMembers, true, true};
    room.node = nodeId;
    room.order = _nextOrder++;
    // Ends together with the claim, so a room its node does not publish in time disappears by
    // itself.
    room.expiresAt = nowMs + claimTtlMs;
    room.claims[ticket] = nowMs + claimTtlMs;
    const Node& node = _nodes[nodeId];
    return Placement{name, nodeId, node.address, node.webSocketAddress, true};
}

Result<std::optional<Placement>> MemoryDirectory::claimRandom(const std::string& appKey,
                                                              const std::string& ticket, double claimTtlMs,
                                                              double nowMs, Carrier carrier) {
    using R = Result<std::optional<Placement>>;
    if (_down) return R::failure(kUnreachable);
    expire(nowMs);
    return claimOldest(appKey, ticket, claimTtlMs, nowMs, carrier);
}

Result<std::optional<Placement>> MemoryDirectory::claimRandomOrHold(
    const std::string& appKey, const std::string& newName, uint32_t maxMembers, const std::string& ticket,
    double claimTtlMs, double nowMs, Carrier carrier) {
    using R = Result<std::optional<Placement>>;
    if (_down) return R::failure(kUnreachable);
    expire(nowMs);
    if (auto placed = claimOldest(appKey, ticket, claimTtlMs, nowMs, carrier)) return placed;
    auto node = leastLoadedNode(carrier);
    // An empty optional is a successful answer meaning no place, unlike the failure for an
    // unreachable store.
    if (node == _nodes.end() || _rooms.contains({appKey, newName})) return std::optional<Placement>{};
    // Raised only once a room is sure to be held, so a taken name does not add to the node's load.
    ++node->second.chosen;
    return std::optional<Placement>{
        hold(appKey, newName, node->first, maxMembers, ticket, claimTtlMs, nowMs)};
}

Result<NamedClaim> MemoryDirectory::claimNamed(const std::string& appKey, const std::string& room,
                                               const std::string& ticket, double claimTtlMs, double nowMs,
                                               Carrier carrier) {
    if (_down) return Result<NamedClaim>::failure(kUnreachable);
    expire(nowMs);
    return claimIn(appKey, room, ticket, claimTtlMs, nowMs, carrier);
}

Result<NamedClaim> MemoryDirectory::holdNamed(const std::string& appKey, const std::string& room,
                                              const std::string& node, uint32_t maxMembers,
                                              const std::string& ticket, double claimTtlMs, double nowMs,
                                              Carrier carrier, bool orJoin) {
    if (_down) return Result<NamedClaim>::failure(kUnreachable);
    expire(nowMs);
    // An existing name is settled before the node is looked at, so joining works even if the node
    // asked for is gone.
    if (_rooms.contains({appKey, room})) {
        if (!orJoin) return NamedClaim{std::nullopt, std::string(kNameTaken)};
        return claimIn(appKey, room, ticket, claimTtlMs, nowMs, carrier);
    }
    auto at = _nodes.find(node);
    if (at == _nodes.end()) return NamedClaim{std::nullopt, std::string(kNodeNotListed)};
    if (!reaches(at->second, carrier)) return NamedClaim{std::nullopt, "the node takes no WebSocket members"};
    return NamedClaim{hold(appKey, room, node, maxMembers, ticket, claimTtlMs, nowMs), {}};
}

Result<bool> MemoryDirectory::claimHeld(const std::string& appKey, const std::string& room,
                                        const std::string& ticket, double nowMs) {
    if (_down) return downError();
    expire(nowMs);
    auto it = _rooms.find({appKey, room});
    // The ticket's presence is enough, as expire has just removed the claims that ran out.
    return it != _rooms.end() && it->second.claims.contains(ticket);
}

Result<std::optional<NodeAddress>> MemoryDirectory::leastLoaded(double nowMs, Carrier carrier) {
    using R = Result<std::optional<NodeAddress>>;
    if (_down) return R::failure(kUnreachable);
    expire(nowMs);
    auto best = leastLoadedNode(carrier);
    if (best == _nodes.end()) return std::optional<NodeAddress>{};
    // Counts the choice at once, so further calls before the node's next publication see it as
    // busier.
    ++best->second.chosen;
    return std::optional<NodeAddress>{
        NodeAddress{best->first, best->second.address, best->second.webSocketAddress}};
}

Result<bool> MemoryDirectory::claimCode(const std::string& code, const std::string& appKey, double claimTtlMs,
                                        double nowMs) {
    if (_down) return downError();
    expire(nowMs);
    // try_emplace leaves an existing entry untouched and reports false, so a code in use is
    // neither taken over nor extended.
    return _codes.try_emplace(code, Code{{appKey, {}}, nowMs + claimTtlMs}).second;
}

Result<NamedClaim> MemoryDirectory::claimByCode(const std::string& appKey, const std::string& code,
                                                const std::string& ticket, double claimTtlMs, double nowMs,
                                                Carrier carrier) {
    if (_down) return Result<NamedClaim>::failure(kUnreachable);
    expire(nowMs);
    auto it = _codes.find(code);
    // The room itself is looked up because a code can outlast it, for example when its node
    // expired first.
    if (it == _codes.end() || it->second.room.first != appKey || !_rooms.contains(it->second.room))
        return NamedClaim{std::nullopt, std::string(kNoSuchCode)};
    return claimIn(appKey, it->second.room.second, ticket, claimTtlMs, nowMs, carrier);
}

Result<DirectoryCounts> MemoryDirectory::counts(double nowMs) {
    if (_down) return Result<DirectoryCounts>::failure(kUnreachable);
    expire(nowMs);
    // Held rooms are counted here before their node publishes them.
    return DirectoryCounts{static_cast<uint32_t>(_nodes.size()), static_cast<uint32_t>(_rooms.size())};
}

Result<bool> MemoryDirectory::withdraw(const std::string& node, double nowMs) {
    if (_down) return downError();
    expire(nowMs);
    auto it = _nodes.find(node);
    // An unknown node counts as withdrawn, so repeating the call is harmless.
    if (it == _nodes.end()) return true;
    for (const RoomKey& key : std::set<RoomKey>(it->second.rooms))
        dropRoom(key);
    // Erased after its rooms, whose keys come from this entry. Rooms only held on the node are not
    // among them; the next expire removes those because their node is gone.
    _nodes.erase(node);
    return true;
}

}  // namespace zt::net
