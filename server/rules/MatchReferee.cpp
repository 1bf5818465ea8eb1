/*
 * Follows one room's match from what its members send, and refuses what does not fit the state
 * built up so far. A spawn creates a fighter and ties it to a view; weapon, birth, death and
 * withdrawal messages then change that fighter, and damage calls and movement records are measured
 * against it. An accepted kill notice can earn its sender a point, which a later score write
 * spends, so the notice has to come before the write. Fighters stay on record after they are gone,
 * so that messages still under way can be matched for a short grace time.
 */
#include "rules/MatchReferee.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "network/contract/MatchEventCodec.h"
#include "network/contract/MatchLimits.h"
#include "network/contract/PoseCodec.h"
#include "network/contract/RemoteCalls.h"
#include "platform/wire/CleanText.h"
#include "rules/GameRoomRules.h"

namespace zt::server {

namespace {

using net::RoomSender;
using net::Value;
using net::ValueArray;

/// The highest bot id; bots count down from it, clear of the members' actor numbers.
constexpr int32_t kHighestBotId = 1000;

Result<void> refused(uint64_t& counter, std::string why) {
    ++counter;
    return Result<void>::failure(std::move(why));
}

/// The team a score write raises, when it raises exactly one by one against `current`; -1 otherwise
/// (the shared rules refused any other shape already).
int raisedTeam(const net::ValueTable& current, const Value& proposed) {
    const ValueArray* next = proposed.as<ValueArray>();
    if (!next) return -1;
    const Value* held = current.find(room_keys::score);
    const ValueArray* now = held ? held->as<ValueArray>() : nullptr;
    // Stops at the first team that is one higher, counting a team with no held score as 0. From
    // [2, 4] to [2, 5] the answer is 1; zeros written over zeros match no team and give -1.
    for (std::size_t t = 0; t < next->size(); ++t) {
        const int32_t* n = (*next)[t].as<int32_t>();
        const int32_t* h = now && t < now->size() ? (*now)[t].as<int32_t>() : nullptr;
        if (n && *n == (h ? *h : 0) + 1) return static_cast<int>(t);
    }
    return -1;
}

bool targetReached(const net::ValueTable& current) {
    const Value* held = current.find(room_keys::score);
    const ValueArray* score = held ? held->as<ValueArray>() : nullptr;
    if (!score) return false;
    return std::any_of(score->begin(), score->end(), [](const Value& v) {
        const int32_t* s = v.as<int32_t>();
        return s && *s >= matchlimits::killsTarget;
    });
}

}  // namespace

MatchReferee::MatchReferee(std::shared_ptr<const GunFigures> guns, std::shared_ptr<MatchRefusals> refusals,
                           std::size_t maxNicknameLength)
    : _guns(std::move(guns)), _refusals(std::move(refusals)), _maxNicknameLength(maxNicknameLength) {}

// ---- Members -----------------------------------------------------------------------------------------

void MatchReferee::memberNamed(int32_t actor, const std::string& nickname) {
    _members[actor] = nickname;
}

void MatchReferee::memberLeft(int32_t actor, double nowMs) {
    _members.erase(actor);
    // What the member left unused goes with it: its questions, the guns waiting for a spawn and
    // the points not yet written to the score.
    _questions.erase(actor);
    std::erase_if(_pendingGuns, [actor](const auto& entry) { return entry.first.first == actor; });
    std::erase_if(_points, [actor](const auto& entry) { return entry.first.first == actor; });
    // Its fighters leave every arena with it; they may still be named as shooters for a moment.
    for (auto& [id, f] : _fighters)
        if (f.owner == actor && f.present) gone(f, nowMs);
}

// ---- Fighters ----------------------------------------------------------------------------------------

MatchReferee::Fighter* MatchReferee::fighter(int32_t id) {
    // Finds gone fighters as well, since they are marked and not erased; callers test present or
    // alive themselves where it matters.
    auto it = _fighters.find(id);
    return it == _fighters.end() ? nullptr : &it->second;
}

MatchReferee::Fighter* MatchReferee::lastOnView(int32_t viewId) {
    auto it = _onView.find(viewId);
    return it == _onView.end() ? nullptr : fighter(it->second);
}

MatchReferee::Fighter* MatchReferee::fighterOnView(int32_t viewId) {
    Fighter* f = lastOnView(viewId);
    // The view id is compared again because a fighter that spawned anew on another view leaves its
    // old entry in _onView, which would otherwise still lead to it.
    return f && f->present && f->viewId == viewId ? f : nullptr;
}

const MatchReferee::Fighter* MatchReferee::fighterOnView(int32_t viewId, double nowMs) {
    const Fighter* f = lastOnView(viewId);
    if (!f || f->viewId != viewId) return nullptr;
    // Unlike the overload without a time, this one also finds a fighter for kShooterGraceMs after
    // goneMs.
    return f->present || nowMs - f->goneMs <= kShooterGraceMs ? f : nullptr;
}

bool MatchReferee::livesOrJustDied(const Fighter& f, double nowMs) {
    return (f.present && f.alive) || nowMs - f.goneMs <= kShooterGraceMs;
}

void MatchReferee::gone(Fighter& f, double nowMs) {
    f.present = false;
    // A dead fighter keeps its time of death: dead at 1000 ms and withdrawn at 3000 ms, its grace
    // still runs from 1000.
    if (f.alive) f.goneMs = nowMs;
    f.alive = false;
}

void MatchReferee::placeAt(Fighter& f, glm::vec3 position, double nowMs) {
    f.position = position;
    f.movementAtMs = nowMs;
    // Position, time and allowance are reset together, so the jump to a spawn point is not charged
    // as movement.
    f.movementLeft = matchlimits::fastestFighterSpeed * matchlimits::movementAllowanceSeconds;
}

void MatchReferee::armFor(Fighter& f, double nowMs) const {
    // Without a gun of the catalogue the bucket stays as it was, so f.gun has to be set before the
    // call.
    if (f.gun < 0 || f.gun >= static_cast<int>(_guns->guns.size())) return;
    const float fireRate = _guns->guns[static_cast<std::size_t>(f.gun)].fireRate;
    // A fire rate of 0.1 s gives 10 hits a second plus the extra; the floor of 0.01 s keeps the
    // quotient at about 100 or below. The burst holds at least one second of hits.
    const double perSecond = 1.0 / std::max(fireRate, 0.01f) + kExtraHitsPerSecond;
    f.hits = net::TokenBucket(perSecond, std::max(kHitBurst, perSecond), nowMs);
}

// ---- Events ------------------------------------------------------------------------------------------

Result<void> MatchReferee::allowEvent(const RoomSender& from, uint8_t code, Value& content, double nowMs) {
    switch (code) {
        case matchevents::spawnCode:
            return spawn(from, content, nowMs);
        case matchevents::killerInfoCode:
            return kill(from, content, nowMs);
        case matchevents::getKDCode: {
            int& waiting = _questions[from.actor];
            // Counts the questions payerOf() may charge to the asker, capped at 1048576 so that
            // the int cannot overflow.
            waiting = std::min(waiting + 1, 1 << 20);
            return Result<void>::success();
        }
        case matchevents::destroyCode:
            return withdraw(from, content, nowMs);
        case matchevents::initializeWeaponCode:
            return weapon(from, content, nowMs);
        default:
            return Result<void>::success();
    }
}

int32_t MatchReferee::payerOf(const RoomSender& from, uint8_t code, const Value& content) {
    // Charges the master's answer to the member that asked, one answer for each question. Anything
    // else is paid by its sender, including an answer that cannot be decoded. With 2 questions
    // waiting, two answers go to the asker's account and a third to the master's.
    if (code != matchevents::setKDCode || !from.isMaster) return from.actor;
    const Result<matchevents::SetKD> answer = matchevents::decodeSetKD(content);
    if (!answer || answer->askerActor == from.actor) return from.actor;
    auto it = _questions.find(answer->askerActor);
    if (it == _questions.end() || it->second <= 0) return from.actor;  // nobody asked: the master's own
    --it->second;
    ++_refusals->answersCharged;
    return answer->askerActor;
}

Result<void> MatchReferee::spawn(const RoomSender& from, Value& content, double nowMs) {
    Result<matchevents::Spawn> decoded = matchevents::decodeSpawn(content);
    if (!decoded) return refused(_refusals->spawns, "spawn: " + decoded.error());
    matchevents::Spawn s = std::move(decoded).value();
    // A member's player carries its actor number; any other id is taken as a bot's, which only the
    // master may announce and which must not be a current member's number.
    if (s.id != from.actor) {
        if (!from.isMaster) return refused(_refusals->spawns, "a member announces only its own player");
        if (s.id < 0 || s.id > kHighestBotId || _members.contains(s.id))
            return refused(_refusals->spawns, fmt::format("spawn of fighter {}: not a bot id", s.id));
    }
    if (!net::isValidViewId(s.viewId) || net::ownerOfViewId(s.viewId) != from.actor)
        return refused(_refusals->spawns, fmt::format("spawn on view {}, not one of its own", s.viewId));
    if (s.team < 0 || s.team >= matchlimits::teams)
        return refused(_refusals->spawns, fmt::format("spawn on team {}, which does not exist", s.team));
    // Only a fighter still present blocks the id, so one withdrawn earlier can spawn again, and
    // its entry is replaced below.
    if (const Fighter* f = fighter(s.id); f && f->present)
        return refused(_refusals->spawns, fmt::format("fighter {} is in the match already", s.id));
    if (fighterOnView(s.viewId))
        return refused(_refusals->spawns, fmt::format("view {} carries a fighter already", s.viewId));

    // The name every scoreboard shows: a member's own the room's unique one, a bot's cleaned.
    auto member = _members.find(s.id);
    s.nickname = s.id == from.actor && member != _members.end()
                     ? member->second
                     : net::cleanText(s.nickname, _maxNicknameLength);
    // Writes the settled name back into the caller's content, in place of the one the sender
    // chose.
    content = matchevents::encode(s);

    Fighter f;
    f.id = s.id;
    f.owner = from.actor;
    f.team = s.team;
    f.viewId = s.viewId;
    placeAt(f, s.position, nowMs);
    // A gun announced ahead of the spawn was kept under the same sender and fighter. It is used
    // once, and has to be in place before armFor() reads it.
    if (auto gun = _pendingGuns.find({from.actor, s.id}); gun != _pendingGuns.end()) {
        f.gun = gun->second;
        _pendingGuns.erase(gun);
    }
    armFor(f, nowMs);
    _fighters[s.id] = f;
    _onView[s.viewId] = s.id;
    return Result<void>::success();
}

Result<void> MatchReferee::kill(const RoomSender& from, const Value& content, double nowMs) {
    const Result<matchevents::KillerInfo> notice = matchevents::decodeKillerInfo(content);
    if (!notice) return refused(_refusals->kills, "kill notice: " + notice.error());
    Fighter* dead = fighter(notice->deathId);
    // Only the owner of the dead fighter may announce its death, whoever owns the shooter.
    if (!dead || dead->owner != from.actor)
        return refused(_refusals->kills,
                       fmt::format("kill notice for fighter {}, which it does not own", notice->deathId));
    // Allows one notice for each life, as born() clears the mark; without it a repeated notice
    // would earn another point.
    if (dead->deathAnnounced)
        return refused(_refusals->kills, fmt::format("fighter {} is dead already", notice->deathId));
    // A fighter withdrawn in the frame it died is announced just after its withdrawal.
    if (!dead->present && nowMs - dead->goneMs > kShooterGraceMs)
        return refused(_refusals->kills, fmt::format("fighter {} is not in the match", notice->deathId));
    int scoringTeam = -1;
    if (notice->shooterId == notice->deathId) {
        scoringTeam = dead->team;
    } else if (notice->shooterId != -1) {
        const Fighter* shooter = fighter(notice->shooterId);
        // Two fighters can kill each other at nearly the same moment, so a shooter that died
        // within the grace time is accepted.
        if (!shooter || !livesOrJustDied(*shooter, nowMs))
            return refused(_refusals->kills, fmt::format("kill notice names fighter {}, who is not fighting",
                                                         notice->shooterId));
        if (shooter->team == dead->team)
            return refused(_refusals->kills,
                           fmt::format("kill notice names fighter {} of the same team", notice->shooterId));
        scoringTeam = shooter->team;
    }
    dead->deathAnnounced = true;
    if (dead->alive) {
        dead->alive = false;
        dead->goneMs = nowMs;
    }
    // The point is held for the announcing member and the scoring team: when member 3 loses a
    // fighter of team 0 to one of team 1, the entry {3, 1} goes up, and allowPropertyWrite() looks
    // there. A shooter of -1 leaves scoringTeam at -1 and earns nothing.
    if (scoringTeam >= 0) ++_points[{from.actor, scoringTeam}];
    return Result<void>::success();
}

Result<void> MatchReferee::withdraw(const RoomSender& from, const Value& content, double nowMs) {
    const Result<matchevents::Destroy> d = matchevents::decodeDestroy(content);
    if (!d) return refused(_refusals->fighters, "withdrawal: " + d.error());
    Fighter* f = fighterOnView(d->viewId);
    if (!f) return Result<void>::success();  // nothing of the match on that view
    if (f->owner != from.actor)
        return refused(_refusals->fighters, fmt::format("withdrawal of fighter {}, not its own", f->id));
    gone(*f, nowMs);
    return Result<void>::success();
}

Result<void> MatchReferee::weapon(const RoomSender& from, const Value& content, double nowMs) {
    const Result<matchevents::InitializeWeapon> w = matchevents::decodeInitializeWeapon(content);
    if (!w) return refused(_refusals->fighters, "weapon: " + w.error());
    // Checked before the number is stored on a fighter or kept waiting, because damage() indexes
    // the catalogue with it and tests only for a negative one.
    if (w->weaponIndex < 0 || w->weaponIndex >= static_cast<int>(_guns->guns.size()))
        return refused(_refusals->fighters, fmt::format("weapon {} is not in the catalogue", w->weaponIndex));
    Fighter* f = fighter(w->characterId);
    if (!f || !f->present) {
        // A fighter is armed as it is made, which may come just before its spawn goes out.
        if (w->characterId != from.actor && !from.isMaster)
            return refused(_refusals->fighters,
                           fmt::format("weapon of fighter {}, not its own", w->characterId));
        // With 64 guns waiting a further one is dropped while the event still passes, which bounds
        // the map.
        if (_pendingGuns.size() < 64) _pendingGuns[{from.actor, w->characterId}] = w->weaponIndex;
        return Result<void>::success();
    }
    if (f->owner != from.actor)
        return refused(_refusals->fighters, fmt::format("weapon of fighter {}, not its own", w->characterId));
    f->gun = w->weaponIndex;
    armFor(*f, nowMs);
    return Result<void>::success();
}

// ---- The score ---------------------------------------------------------------------------------------

Result<void> MatchReferee::allowPropertyWrite(const RoomSender& from, const net::ValueTable& current,
                                              const net::ValueTable& changes, double) {
    const Value* proposed = changes.find(room_keys::score);
    if (!proposed) return Result<void>::success();
    const int team = raisedTeam(current, *proposed);
    if (team < 0) return Result<void>::success();  // the master's zeros at the start
    // Looks at the score held, not the proposed one, so the write that brings a team to the target
    // still passes.
    if (targetReached(current))
        return refused(_refusals->scores,
                       fmt::format("the match is over: a team has {} points", matchlimits::killsTarget));
    auto it = _points.find({from.actor, team});
    if (it == _points.end() || it->second <= 0)
        return refused(_refusals->scores,
                       fmt::format("a point for team {} without a kill it announced", team));
    if (--it->second == 0) _points.erase(it);
    return Result<void>::success();
}

// ---- Calls and records -------------------------------------------------------------------------------

Result<void> MatchReferee::allowCall(const RoomSender& from, const net::RpcRequest& call, double nowMs) {
    if (call.method == remote_calls::getDamage) return damage(from, call, nowMs);
    if (call.method == remote_calls::bornReceived) born(from, call, nowMs);
    return Result<void>::success();
}

Result<void> MatchReferee::damage(const RoomSender& from, const net::RpcRequest& call, double nowMs) {
    const int32_t* amount = call.args.size() == 2 ? call.args[0].as<int32_t>() : nullptr;
    const int32_t* shooterId = call.args.size() == 2 ? call.args[1].as<int32_t>() : nullptr;
    if (!amount || !shooterId)
        return refused(_refusals->damage, "a damage call takes an amount and a shooter");
    // A shot in flight when its victim was withdrawn (or its owner left) harms nobody: it passes.
    const Fighter* victim = fighterOnView(call.viewId, nowMs);
    if (!victim) return refused(_refusals->damage, fmt::format("damage to view {}, no fighter", call.viewId));
    Fighter* shooter = fighter(*shooterId);
    if (!shooter || shooter->owner != from.actor)
        return refused(_refusals->damage, fmt::format("damage by fighter {}, not its own", *shooterId));
    // Has to come before the catalogue lookup below, where a negative number would turn into a
    // huge index.
    if (shooter->gun < 0)
        return refused(_refusals->damage,
                       fmt::format("damage by fighter {}, whose gun is not known", *shooterId));
    if (shooter->team == victim->team)
        return refused(_refusals->damage, fmt::format("damage by fighter {} to fighter {} of its own team",
                                                      shooter->id, victim->id));
    if (*amount < 0 || *amount > _guns->guns[static_cast<std::size_t>(shooter->gun)].mostDamageOfOneHit())
        return refused(_refusals->damage, fmt::format("damage {} by fighter {}, more than a hit of its gun",
                                                      *amount, shooter->id));
    // Taken last, so that a call refused for another reason does not use up the gun's rate.
    if (!shooter->hits.take(1, nowMs))
        return refused(_refusals->damage,
                       fmt::format("damage by fighter {} faster than its gun fires", shooter->id));
    return Result<void>::success();
}

void MatchReferee::born(const RoomSender& from, const net::RpcRequest& call, double nowMs) {
    Fighter* f = fighterOnView(call.viewId);
    const net::Vec3* at = call.args.size() == 1 ? call.args[0].as<net::Vec3>() : nullptr;
    if (!f || f->owner != from.actor || !at) return;
    f->alive = true;
    f->deathAnnounced = false;
    const glm::vec3 position(at->x, at->y, at->z);
    // A NaN position would make the next distance NaN, and NaN > left is false, so that record
    // would pass at any distance; an infinite one would get later records refused. In both cases
    // the fighter lives again but keeps its old position.
    if (std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z))
        placeAt(*f, position, nowMs);
}

Result<void> MatchReferee::allowRecord(const RoomSender&, const net::ViewRecord& record, double nowMs) {
    Fighter* f = fighterOnView(record.viewId);
    if (!f || record.values.size() < 2) return Result<void>::success();
    const int32_t* planar = record.values[0].as<int32_t>();
    const int32_t* heightAndYaw = record.values[1].as<int32_t>();
    if (!planar || !heightAndYaw) return Result<void>::success();  // every reader drops it as malformed
    const glm::vec3 position = posecodec::unpack(*planar, *heightAndYaw).position;
    const double cap = matchlimits::fastestFighterSpeed * matchlimits::movementAllowanceSeconds;
    // The allowance is a budget in metres that refills with time up to the cap. If the speed were
    // 10 m/s and the cap 20 m, a fighter with 5 m left would have 10 m after 500 ms: a move of 4 m
    // leaves 6 m, and one of 12 m is refused.
    const double earned = std::max(0.0, nowMs - f->movementAtMs) / 1000.0 * matchlimits::fastestFighterSpeed;
    const double left = std::min(cap, f->movementLeft + earned);
    const double moved = glm::length(position - f->position);
    // The time moves on even for a refused record, and never backward, so no stretch of time is
    // earned twice.
    f->movementAtMs = std::max(f->movementAtMs, nowMs);
    if (moved > left) {
        // The old position stays, so the next record is measured from the last accepted one, with
        // what has been earned since added up to the cap.
        f->movementLeft = left;
        return refused(_refusals->records,
                       fmt::format("fighter {} moved {:.0f} m, {:.0f} m at most", f->id, moved, left));
    }
    f->movementLeft = left - moved;
    f->position = position;
    return Result<void>::success();
}

}  // namespace zt::server
