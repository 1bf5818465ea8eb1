#include "server/directory/DirectoryNode.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <utility>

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

/// Makes a plan's directory calls on the calls' thread, timing each and keeping its outcome.
class DirectoryNode::Session {
  public:
    Session(RoomDirectory& directory, Outcome& outcome) : _directory(directory), _outcome(outcome) {}

    template <typename F>
    auto call(bool lookup, F&& body) {
        const auto start = std::chrono::steady_clock::now();
        auto result = body(_directory);
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        _outcome.calls.push_back(CallOutcome{lookup, result.ok(), result.error(), took.count()});
        return result;
    }

  private:
    RoomDirectory& _directory;
    Outcome& _outcome;
};

DirectoryNode::DirectoryNode(RoomDirectory& directory, DirectoryNodeConfig config)
    : _config(std::move(config)), _calls(directory, _config.ownThread), _ticketState(_config.seed) {
    if (_config.heartbeatMs <= 0) _config.heartbeatMs = 1000;
    if (_config.ttlMs <= _config.heartbeatMs) _config.ttlMs = 3 * _config.heartbeatMs;
    if (_config.claimTtlMs <= 0) _config.claimTtlMs = 10000;
    if (_config.answerWithinMs <= 0) _config.answerWithinMs = 500;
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

void DirectoryNode::account(const CallOutcome& call) {
    // One line when the directory goes away and one when it is back, not one per call.
    if (!call.ok && !_outageReported) {
        log::warn("room directory: {}; this node places members in its own rooms meanwhile", call.error);
        _outageReported = true;
    } else if (call.ok && _outageReported) {
        log::info("room directory: reachable again");
        _outageReported = false;
    }
    _figures.reachable = call.ok;
    if (!call.ok) ++_figures.failures;
    if (call.lookup) {
        ++_figures.lookups;
        const auto& bounds = DirectoryFigures::kLatencyBucketsMs;
        const auto bucket = std::lower_bound(bounds.begin(), bounds.end(), call.ms) - bounds.begin();
        ++_figures.latencyCounts[static_cast<std::size_t>(bucket)];
        _figures.latencySumMs += call.ms;
    }
}

PlacementAnswer DirectoryNode::settle(const Outcome& outcome) {
    for (const CallOutcome& call : outcome.calls)
        account(call);
    if (outcome.answer.kind == PlacementAnswer::Kind::remote) ++_figures.redirects;
    return outcome.answer;
}

PlacementAnswer DirectoryNode::unanswered(PlacementAnswer fallback) {
    ++_figures.unanswered;
    if (!_outageReported) {
        log::warn(
            "room directory: no answer within {} ms; this node places members in its own rooms meanwhile",
            _config.answerWithinMs);
        _outageReported = true;
    }
    _figures.reachable = false;
    return fallback;
}

PlacementAnswer DirectoryNode::ask(Plan plan, PlacementAnswer fallback, double nowMs) {
    if (_stalled) return unanswered(std::move(fallback));
    auto outcome = std::make_shared<Outcome>();
    auto call = std::make_shared<DirectoryCall>([plan = std::move(plan), outcome](RoomDirectory& directory) {
        Session session(directory, *outcome);
        outcome->answer = plan(session);
    });
    if (!_calls.submit(call)) return unanswered(std::move(fallback));
    if (!_calls.threaded()) return settle(*outcome);
    const uint64_t id = _nextQuestion++;
    _questions.push_back(Question{id, std::move(call), std::move(outcome), std::move(fallback),
                                  nowMs + _config.answerWithinMs});
    PlacementAnswer pending{PlacementAnswer::Kind::pending};
    pending.question = id;
    return pending;
}

std::vector<PlacementAnswer> DirectoryNode::takeAnswers() {
    return std::exchange(_answers, {});
}

bool DirectoryNode::chore(std::function<void(Session&)> work, std::function<void(const Outcome&)> then) {
    auto outcome = std::make_shared<Outcome>();
    auto call = std::make_shared<DirectoryCall>([work = std::move(work), outcome](RoomDirectory& directory) {
        Session session(directory, *outcome);
        work(session);
    });
    if (!_calls.submit(call)) return false;
    _chores.push_back(Chore{std::move(call), std::move(outcome), std::move(then)});
    finishChores();  // inline calls are done already
    return true;
}

void DirectoryNode::finishChores() {
    // In the order handed over, which is the order the calls' thread runs them.
    while (!_chores.empty() && _calls.done(*_chores.front().call)) {
        Chore chore = std::move(_chores.front());
        _chores.erase(_chores.begin());
        _stalled = false;
        for (const CallOutcome& call : chore.outcome->calls)
            account(call);
        if (chore.then) chore.then(*chore.outcome);
    }
}

namespace {
const std::string& addressFor(const Placement& at, Carrier carrier) {
    return carrier == Carrier::webSocket ? at.webSocketAddress : at.address;
}

/// Join or make `at.room` here (local) or there (remote), with the claim under `ticket`.
PlacementAnswer placed(const Placement& at, const std::string& self, const std::string& ticket,
                       Carrier carrier) {
    if (at.node == self) return PlacementAnswer{PlacementAnswer::Kind::local, at.room, {}, ticket, {}};
    return PlacementAnswer{PlacementAnswer::Kind::remote, at.room, addressFor(at, carrier), ticket, {}};
}

PlacementAnswer refusal(std::string why) {
    return PlacementAnswer{PlacementAnswer::Kind::refused, {}, {}, {}, std::move(why)};
}
}  // namespace

// Each question is a plan: the directory calls and the decision between them, with everything it needs
// from this node copied in, so that it can run on the calls' thread while the loop goes on.

PlacementAnswer DirectoryNode::joinRandom(const std::string& appKey, Carrier carrier, double nowMs) {
    const std::string ticket = newTicket();
    const double ttl = _config.claimTtlMs;
    return ask(
        [=, self = _config.node](Session& s) {
            auto claim = s.call(
                true, [&](RoomDirectory& d) { return d.claimRandom(appKey, ticket, ttl, nowMs, carrier); });
            // Unreachable; or no room listed, though the directory may not have heard of one made here
            // a moment ago: the room core decides.
            if (!claim || !claim.value()) return PlacementAnswer{};
            return placed(*claim.value(), self, ticket, carrier);
        },
        PlacementAnswer{}, nowMs);
}

PlacementAnswer DirectoryNode::joinNamed(const std::string& appKey, Carrier carrier, const std::string& room,
                                         const std::string& ticket, double nowMs) {
    const bool here = _rooms.contains({appKey, room});
    // A room this node hosts is joined here whatever the directory says; one elsewhere cannot be found
    // without it.
    const PlacementAnswer alone = here ? PlacementAnswer{} : refusal(std::string(kDirectoryUnreachable));
    const std::string fresh = newTicket();
    const double ttl = _config.claimTtlMs;
    return ask(
        [=, self = _config.node](Session& s) {
            if (here && !ticket.empty()) {
                auto held =
                    s.call(true, [&](RoomDirectory& d) { return d.claimHeld(appKey, room, ticket, nowMs); });
                if (!held) return alone;
                if (held.value()) return PlacementAnswer{PlacementAnswer::Kind::local, room, {}, ticket, {}};
                // The claim ran out on the way here: claim afresh below.
            }
            auto claim = s.call(true, [&](RoomDirectory& d) {
                return d.claimNamed(appKey, room, fresh, ttl, nowMs, carrier);
            });
            if (!claim) return alone;
            if (!claim->placement) {
                // A room made here may not be listed yet; the room core knows its own rooms best.
                if (here) return PlacementAnswer{};
                return refusal(claim->refusal);
            }
            return placed(*claim->placement, self, fresh, carrier);
        },
        alone, nowMs);
}

PlacementAnswer DirectoryNode::create(const std::string& appKey, Carrier carrier, const std::string& name,
                                      const std::string& ticket, uint32_t maxMembers, double nowMs) {
    // Sent here by another node's choice: no second opinion, so a creation never travels in circles.
    // A name it asked for was claimed for this node on the way.
    if (!ticket.empty()) return PlacementAnswer{PlacementAnswer::Kind::local};
    const std::string held = name.empty() ? std::string() : newTicket();
    const std::string sent = newTicket();
    const double ttl = _config.claimTtlMs;
    return ask(
        [=, self = _config.node](Session& s) {
            auto node = s.call(true, [&](RoomDirectory& d) { return d.leastLoaded(nowMs, carrier); });
            if (!node) return PlacementAnswer{};
            const bool here = !node.value() || node.value()->node == self;
            if (!name.empty()) {
                // The name is the pool's, not this node's: claimed for the node that makes the room, or
                // refused when any room of the pool holds it.
                const std::string& maker = here ? self : node.value()->node;
                auto claim = s.call(true, [&](RoomDirectory& d) {
                    return d.holdNamed(appKey, name, maker, maxMembers, held, ttl, nowMs, carrier, false);
                });
                if (!claim) return PlacementAnswer{};
                if (!claim->placement) {
                    if (claim->refusal == kNameTaken) return refusal(claim->refusal);
                    return PlacementAnswer{};  // this node is not listed yet: decide alone
                }
            }
            if (here) return PlacementAnswer{PlacementAnswer::Kind::local, {}, {}, held, {}};
            const NodeAddress& at = *node.value();
            return PlacementAnswer{PlacementAnswer::Kind::remote,
                                   {},
                                   carrier == Carrier::webSocket ? at.webSocketAddress : at.address,
                                   held.empty() ? sent : held,
                                   {}};
        },
        PlacementAnswer{}, nowMs);
}

PlacementAnswer DirectoryNode::joinOrCreate(const std::string& appKey, Carrier carrier,
                                            const std::string& room, const std::string& ticket,
                                            uint32_t maxMembers, double nowMs) {
    const bool here = !room.empty() && _rooms.contains({appKey, room});
    // Sent here by the pool's choice: the room stands here, or this member is the first to arrive and
    // makes it.
    const bool redirected = !ticket.empty() && !room.empty();
    if (redirected && !here) return PlacementAnswer{PlacementAnswer::Kind::local, room, {}, ticket, {}};
    const std::string fresh = newTicket();
    const std::string newName = room.empty() ? newRoomName() : std::string();
    const double ttl = _config.claimTtlMs;
    return ask(
        [=, self = _config.node](Session& s) {
            if (redirected) {
                auto held =
                    s.call(true, [&](RoomDirectory& d) { return d.claimHeld(appKey, room, ticket, nowMs); });
                if (!held) return PlacementAnswer{};
                if (held.value()) return PlacementAnswer{PlacementAnswer::Kind::local, room, {}, ticket, {}};
                // The claim ran out on the way here: ask afresh for that room.
            }
            if (room.empty()) {
                auto claim = s.call(true, [&](RoomDirectory& d) {
                    return d.claimRandomOrHold(appKey, newName, maxMembers, fresh, ttl, nowMs, carrier);
                });
                // Unreachable, or no node listed yet: the room core decides as a node alone.
                if (!claim || !claim.value()) return PlacementAnswer{};
                return placed(*claim.value(), self, fresh, carrier);
            }
            // A room of that name wherever it stands, or a new one made here.
            auto claim = s.call(true, [&](RoomDirectory& d) {
                return d.holdNamed(appKey, room, self, maxMembers, fresh, ttl, nowMs, carrier, true);
            });
            if (!claim) return PlacementAnswer{};
            if (!claim->placement) {
                if (here) return PlacementAnswer{};  // the room core knows its own best
                if (claim->refusal == kNodeNotListed) return PlacementAnswer{};
                return refusal(claim->refusal);
            }
            return placed(*claim->placement, self, fresh, carrier);
        },
        PlacementAnswer{}, nowMs);
}

PlacementAnswer DirectoryNode::claimCode(const std::string& appKey, const std::vector<std::string>& codes,
                                         double nowMs) {
    const double ttl = _config.claimTtlMs;
    return ask(
        [=](Session& s) {
            for (const std::string& code : codes) {
                auto claim =
                    s.call(true, [&](RoomDirectory& d) { return d.claimCode(code, appKey, ttl, nowMs); });
                if (!claim) return PlacementAnswer{};  // the core keeps codes unique here meanwhile
                if (claim.value()) return PlacementAnswer{PlacementAnswer::Kind::local, code};
            }
            return refusal("no room code is free; try again");
        },
        PlacementAnswer{}, nowMs);
}

PlacementAnswer DirectoryNode::joinByCode(const std::string& appKey, Carrier carrier, const std::string& code,
                                          double nowMs) {
    const std::string ticket = newTicket();
    const double ttl = _config.claimTtlMs;
    return ask(
        [=, self = _config.node](Session& s) {
            auto claim = s.call(true, [&](RoomDirectory& d) {
                return d.claimByCode(appKey, code, ticket, ttl, nowMs, carrier);
            });
            if (!claim) return PlacementAnswer{};
            if (!claim->placement) return refusal(claim->refusal);
            return placed(*claim->placement, self, ticket, carrier);
        },
        PlacementAnswer{}, nowMs);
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
    auto update = std::make_shared<NodePublish>();
    update->node = _config.node;
    update->address = _config.address;
    update->webSocketAddress = _config.webSocketAddress;
    update->load = load();
    update->full = full;
    update->ttlMs = _config.ttlMs;
    if (full) {
        std::vector<const Local*> ordered;
        for (const auto& [key, local] : _rooms)
            ordered.push_back(&local);
        std::sort(ordered.begin(), ordered.end(),
                  [](const Local* a, const Local* b) { return a->order < b->order; });
        for (const Local* local : ordered)
            update->rooms.push_back(local->listing);
    } else {
        for (const auto& [key, listing] : _changed)
            update->rooms.push_back(listing);
    }
    update->removed = std::move(_removed);
    update->released = std::move(_released);
    _changed.clear();
    _removed.clear();
    _released.clear();
    // Lost changes are not kept: claims run out by themselves and the next full publication lists this
    // node's rooms as they are then.
    _publishing = true;  // an inline call finishes inside chore() and says so
    if (!chore(
            [update, nowMs](Session& s) {
                s.call(false, [&](RoomDirectory& d) { return d.publish(*update, nowMs); });
            },
            [this](const Outcome& outcome) {
                _publishing = false;
                if (!outcome.calls.empty() && outcome.calls.front().ok) _published = true;
            }))
        _publishing = false;
}

void DirectoryNode::tick(double nowMs) {
    finishChores();
    if (std::erase_if(_overdue, [this](const auto& call) { return _calls.done(*call); }) > 0)
        _stalled = false;
    // Questions are answered in the order asked: the calls' thread runs them so.
    while (!_questions.empty()) {
        Question& q = _questions.front();
        PlacementAnswer answer;
        if (_calls.done(*q.call)) {
            _stalled = false;
            answer = settle(*q.outcome);
        } else if (nowMs >= q.deadlineMs) {
            // The call stays with the calls' thread; whatever it claims runs out by itself.
            _stalled = true;
            _overdue.push_back(q.call);
            answer = unanswered(std::move(q.fallback));
        } else {
            break;
        }
        answer.question = q.id;
        _answers.push_back(std::move(answer));
        _questions.pop_front();
    }

    if (nowMs >= _nextHeartbeat) {
        const double interval = nowMs - _lastHeartbeat;
        if (_lastHeartbeat > 0 && interval > 0)
            _figures.lookupsPerSecond = double(_figures.lookups - _lookupsAtHeartbeat) * 1000.0 / interval;
        _lookupsAtHeartbeat = _figures.lookups;
        _lastHeartbeat = nowMs;
        _nextHeartbeat = nowMs + _config.heartbeatMs;
        if (_publishing) {
            // The directory has not taken the last one yet: the changes wait for the next heartbeat,
            // which lists everything anyway.
            ++_figures.skippedPublishes;
            return;
        }
        publish(true, nowMs);
        auto counts = std::make_shared<DirectoryCounts>();
        chore(
            [counts, nowMs](Session& s) {
                auto c = s.call(false, [&](RoomDirectory& d) { return d.counts(nowMs); });
                if (c) *counts = c.value();
            },
            [this, counts](const Outcome& outcome) {
                if (outcome.calls.empty() || !outcome.calls.front().ok) return;
                _figures.nodesSeen = counts->nodes;
                _figures.roomsListed = counts->rooms;
            });
        return;
    }
    if (_publishing) return;
    if (!_changed.empty() || !_removed.empty() || !_released.empty()) publish(false, nowMs);
}

void DirectoryNode::withdraw(double nowMs, double waitMs) {
    const std::string node = _config.node;
    auto call = std::make_shared<DirectoryCall>([node, nowMs](RoomDirectory& d) { d.withdraw(node, nowMs); });
    if (_calls.submit(call)) _calls.wait(*call, waitMs);
}

}  // namespace zt::net
