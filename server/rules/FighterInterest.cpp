/*
 * Settles in two steps who gets a fighter's record: a test without state of whether the sender
 * matters now, then a pacer that thins out the rest by the time each receiver and sender pair last
 * passed.
 */
#include "rules/FighterInterest.h"

namespace zt::server {

bool fullInterest(const InterestRule& rule, std::span<const InterestFighter> receiverOwn,
                  bool receiverIsMaster, const InterestFighter& sender, double nowMs) {
    if (receiverIsMaster) return true;
    if (nowMs - sender.firedAtMs <= rule.recentMs || nowMs - sender.changedAtMs <= rule.recentMs) return true;
    const float range2 = rule.sightRangeMetres * rule.sightRangeMetres;
    bool looking = false;
    for (const InterestFighter& own : receiverOwn) {
        if (!own.alive) continue;
        // Set only by a living fighter, so an empty span or one of dead fighters ends in full
        // interest.
        looking = true;
        if (own.team == sender.team) return true;
        const glm::vec3 apart = own.position - sender.position;
        if (glm::dot(apart, apart) <= range2) return true;
    }
    return !looking;
}

bool InterestPacer::pass(int32_t receiver, int32_t sender, bool full, double nowMs) {
    auto [last, first] = _lastMs.try_emplace(pair(receiver, sender), nowMs);
    // A quarter of the interval early still counts: a 50 ms tick then passes every fourth record.
    if (full || first || nowMs - last->second >= _intervalMs * 0.75) {
        // A pass at full rate restarts the wait too, while a refusal leaves the time alone.
        last->second = nowMs;
        return true;
    }
    return false;
}

void InterestPacer::forget(int32_t actor) {
    std::erase_if(_lastMs, [actor](const auto& entry) {
        return static_cast<int32_t>(entry.first >> 32) == actor ||
               static_cast<int32_t>(static_cast<uint32_t>(entry.first)) == actor;
    });
}

}  // namespace zt::server
