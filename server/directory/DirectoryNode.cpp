#include "server/directory/DirectoryNode.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <limits>

namespace zt::net {

double DirectoryFigures::latencyAtMostMs(double q) const {
    uint64_t total = 0;
    for (uint64_t n : latencyCounts)
        total += n;
    if (total == 0) return 0;
    const double wanted = q * double(total);
    uint64_t seen = 0;
    for (std::size_t i = 0; i < kLatencyBucketsMs.size(); ++i) {
        seen += latencyCounts[i];
        if (double(seen) >= wanted) return kLatencyBucketsMs[i];
    }
    return std::numeric_limits<double>::infinity();
}

DirectoryNode::DirectoryNode(RoomDirectory& directory, DirectoryNodeConfig config)
    : _directory(directory), _config(std::move(config)), _ticketState(_config.seed) {
    if (!_config.stopwatch) _config.stopwatch = steadyTimeSource();
    if (_config.heartbeatMs <= 0) _config.heartbeatMs = 1000;
    if (_config.ttlMs <= _config.heartbeatMs) _config.ttlMs = 3 * _config.heartbeatMs;
    if (_config.claimTtlMs <= 0) _config.claimTtlMs = 10000;
}

void DirectoryNode::address(std::string hostPort) {
    _config.address = std::move(hostPort);
    if (_config.node.empty()) _config.node = _config.address;
}

std::string DirectoryNode::newRoomName() {
    // Shaped like the names a room core makes; the pool refuses one that a room holds already.
    uint64_t z = (_ticketState += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    z ^= z >> 31;
    return fmt::format("{:012x}", z & 0xffffffffffffull);
}

std::string DirectoryNode::newTicket() {
    // splitmix64; the node's id keeps tickets of different nodes apart.
    uint64_t z = (_ticketState += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    z ^= z >> 31;
    return fmt::format("{}/{:016x}", _config.node, z);
}

template <typename F>
auto DirectoryNode::timed(bool lookup, F&& call) {
    const double start = _config.stopwatch();
    auto result = call();
    const double ms = std::max(0.0, _config.stopwatch() - start);
    // One line when the directory goes away and one when it is back, not one per call.
    if (!result.ok() && !_outageReported) {
        log::warn("room directory: {}; this node places members in its own rooms meanwhile", result.error());
        _outageReported = true;
    } else if (result.ok() && _outageReported) {
        log::info("room directory: reachable again");
        _outageReported = false;
    }
    _figures.reachable = result.ok();
    if (!result.ok()) ++_figures.failures;
    if (lookup) {
        ++_figures.lookups;
        const auto& bounds = DirectoryFigures::kLatencyBucketsMs;
        const auto bucket = std::lower_bound(bounds.begin(), bounds.end(), ms) - bounds.begin();
        ++_figures.latencyCounts[static_cast<std::size_t>(bucket)];
        _figures.latencySumMs += ms;
    }
    return result;
}

namespace {
const std::string& addressFor(const Placement& at, Carrier carrier) {
    return carrier == Carrier::webSocket ? at.webSocketAddress : at.address;
}
}  // namespace

PlacementAnswer DirectoryNode::joinRandom(const std::string& appKey, Carrier carrier, double nowMs) {
    const std::string ticket = newTicket();
    auto claim = timed(
        true, [&] { return _directory.claimRandom(appKey, ticket, _config.claimTtlMs, nowMs, carrier); });
    if (!claim) return PlacementAnswer{};
    if (!claim.value()) {
        // The directory may not have heard of a room made here a moment ago.
        return PlacementAnswer{PlacementAnswer::Kind::unavailable};
    }
    const Placement& at = *claim.value();
    if (at.node == _config.node)
        return PlacementAnswer{PlacementAnswer::Kind::local, at.room, {}, ticket, {}};
    ++_figures.redirects;
    return PlacementAnswer{PlacementAnswer::Kind::remote, at.room, addressFor(at, carrier), ticket, {}};
}

PlacementAnswer DirectoryNode::joinNamed(const std::string& appKey, Carrier carrier, const std::string& room,
                                         const std::string& ticket, double nowMs) {
    const bool here = _rooms.contains({appKey, room});
    if (here && !ticket.empty()) {
        auto held = timed(true, [&] { return _directory.claimHeld(appKey, room, ticket, nowMs); });
        if (!held) return PlacementAnswer{};
        if (held.value()) return PlacementAnswer{PlacementAnswer::Kind::local, room, {}, ticket, {}};
        // The claim ran out on the way here: claim afresh below.
    }
    const std::string fresh = newTicket();
    auto claim = timed(
        true, [&] { return _directory.claimNamed(appKey, room, fresh, _config.claimTtlMs, nowMs, carrier); });
    if (!claim) return PlacementAnswer{};
    if (!claim->placement) {
        // A room made here may not be listed yet; the room core knows its own rooms best.
        if (here) return PlacementAnswer{PlacementAnswer::Kind::unavailable};
        return PlacementAnswer{PlacementAnswer::Kind::refused, {}, {}, {}, claim->refusal};
    }
    const Placement& at = *claim->placement;
    if (at.node == _config.node) return PlacementAnswer{PlacementAnswer::Kind::local, room, {}, fresh, {}};
    ++_figures.redirects;
    return PlacementAnswer{PlacementAnswer::Kind::remote, room, addressFor(at, carrier), fresh, {}};
}

PlacementAnswer DirectoryNode::create(const std::string& appKey, Carrier carrier, const std::string& name,
                                      const std::string& ticket, uint32_t maxMembers, double nowMs) {
    // Sent here by another node's choice: no second opinion, so a creation never travels in circles.
    // A name it asked for was claimed for this node on the way.
    if (!ticket.empty()) return PlacementAnswer{PlacementAnswer::Kind::local};
    auto node = timed(true, [&] { return _directory.leastLoaded(nowMs, carrier); });
    if (!node) return PlacementAnswer{};
    const bool here = !node.value() || node.value()->node == _config.node;
    std::string held;
    if (!name.empty()) {
        // The name is the pool's, not this node's: claimed for the node that makes the room, or refused
        // when any room of the pool holds it.
        held = newTicket();
        const std::string& maker = here ? _config.node : node.value()->node;
        auto claim = timed(true, [&] {
            return _directory.holdNamed(appKey, name, maker, maxMembers, held, _config.claimTtlMs, nowMs,
                                        carrier, false);
        });
        if (!claim) return PlacementAnswer{};
        if (!claim->placement) {
            if (claim->refusal == kNameTaken)
                return PlacementAnswer{PlacementAnswer::Kind::refused, {}, {}, {}, claim->refusal};
            return PlacementAnswer{};  // this node is not listed yet: decide alone
        }
    }
    if (here) return PlacementAnswer{PlacementAnswer::Kind::local, {}, {}, held, {}};
    ++_figures.redirects;
    const NodeAddress& at = *node.value();
    return PlacementAnswer{PlacementAnswer::Kind::remote,
                           {},
                           carrier == Carrier::webSocket ? at.webSocketAddress : at.address,
                           held.empty() ? newTicket() : held,
                           {}};
}

PlacementAnswer DirectoryNode::placed(const Placement& at, const std::string& ticket, Carrier carrier) {
    if (at.node == _config.node)
        return PlacementAnswer{PlacementAnswer::Kind::local, at.room, {}, ticket, {}};
    ++_figures.redirects;
    return PlacementAnswer{PlacementAnswer::Kind::remote, at.room, addressFor(at, carrier), ticket, {}};
}

PlacementAnswer DirectoryNode::joinOrCreate(const std::string& appKey, Carrier carrier,
                                            const std::string& room, const std::string& ticket,
                                            uint32_t maxMembers, double nowMs) {
    if (!ticket.empty() && !room.empty()) {
        // Sent here by the pool's choice: the room stands here, or this member is the first to arrive
        // and makes it.
        if (!_rooms.contains({appKey, room}))
            return PlacementAnswer{PlacementAnswer::Kind::local, room, {}, ticket, {}};
        auto held = timed(true, [&] { return _directory.claimHeld(appKey, room, ticket, nowMs); });
        if (!held) return PlacementAnswer{};
        if (held.value()) return PlacementAnswer{PlacementAnswer::Kind::local, room, {}, ticket, {}};
        // The claim ran out on the way here: ask afresh for that room.
    }
    const std::string fresh = newTicket();
    if (room.empty()) {
        const std::string name = newRoomName();
        auto claim = timed(true, [&] {
            return _directory.claimRandomOrHold(appKey, name, maxMembers, fresh, _config.claimTtlMs, nowMs,
                                                carrier);
        });
        // Unreachable, or no node listed yet: the room core decides as a node alone.
        if (!claim || !claim.value()) return PlacementAnswer{};
        return placed(*claim.value(), fresh, carrier);
    }
    // A room of that name wherever it stands, or a new one made here.
    auto claim = timed(true, [&] {
        return _directory.holdNamed(appKey, room, _config.node, maxMembers, fresh, _config.claimTtlMs, nowMs,
                                    carrier, true);
    });
    if (!claim) return PlacementAnswer{};
    if (!claim->placement) {
        if (_rooms.contains({appKey, room})) return PlacementAnswer{};  // the room core knows its own best
        if (claim->refusal == kNodeNotListed) return PlacementAnswer{};
        return PlacementAnswer{PlacementAnswer::Kind::refused, {}, {}, {}, claim->refusal};
    }
    return placed(*claim->placement, fresh, carrier);
}

void DirectoryNode::roomChanged(const RoomListing& room, const std::string& arrivedTicket, double /*nowMs*/) {
    const RoomKey key{room.appKey, room.name};
    auto [it, made] = _rooms.try_emplace(key, Local{room, 0});
    if (made) it->second.order = _nextOrder++;
    it->second.listing = room;
    _changed[key] = room;
    if (!arrivedTicket.empty()) _released.push_back(SeatRelease{room.appKey, room.name, arrivedTicket});
}

void DirectoryNode::roomRemoved(const std::string& appKey, const std::string& room, double /*nowMs*/) {
    const RoomKey key{appKey, room};
    auto it = _rooms.find(key);
    if (it == _rooms.end()) return;
    _removed.push_back(it->second.listing);
    _rooms.erase(it);
    _changed.erase(key);
}

uint32_t DirectoryNode::load() const {
    uint32_t members = 0;
    for (const auto& [key, local] : _rooms)
        members += local.listing.members;
    return members;
}

void DirectoryNode::publish(bool full, double nowMs) {
    NodePublish update;
    update.node = _config.node;
    update.address = _config.address;
    update.webSocketAddress = _config.webSocketAddress;
    update.load = load();
    update.full = full;
    update.ttlMs = _config.ttlMs;
    if (full) {
        std::vector<const Local*> ordered;
        for (const auto& [key, local] : _rooms)
            ordered.push_back(&local);
        std::sort(ordered.begin(), ordered.end(),
                  [](const Local* a, const Local* b) { return a->order < b->order; });
        for (const Local* local : ordered)
            update.rooms.push_back(local->listing);
    } else {
        for (const auto& [key, listing] : _changed)
            update.rooms.push_back(listing);
    }
    update.removed = std::move(_removed);
    update.released = std::move(_released);
    _changed.clear();
    _removed.clear();
    _released.clear();
    // Lost changes are not kept: claims run out by themselves and the next full publication lists this
    // node's rooms as they are then.
    if (timed(false, [&] { return _directory.publish(update, nowMs); })) _published = true;
}

void DirectoryNode::tick(double nowMs) {
    if (nowMs >= _nextHeartbeat) {
        const double interval = nowMs - _lastHeartbeat;
        if (_lastHeartbeat > 0 && interval > 0)
            _figures.lookupsPerSecond = double(_figures.lookups - _lookupsAtHeartbeat) * 1000.0 / interval;
        _lookupsAtHeartbeat = _figures.lookups;
        _lastHeartbeat = nowMs;
        _nextHeartbeat = nowMs + _config.heartbeatMs;
        publish(true, nowMs);
        if (auto counts = timed(false, [&] { return _directory.counts(nowMs); })) {
            _figures.nodesSeen = counts->nodes;
            _figures.roomsListed = counts->rooms;
        }
        return;
    }
    if (!_changed.empty() || !_removed.empty() || !_released.empty()) publish(false, nowMs);
}

void DirectoryNode::withdraw(double nowMs) {
    timed(false, [&] { return _directory.withdraw(_config.node, nowMs); });
}

}  // namespace zt::net
