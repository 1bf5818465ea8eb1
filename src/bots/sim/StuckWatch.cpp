#include "bots/sim/StuckWatch.h"

#include "bots/AIHuman.h"
#include "match/OnlineDeathmatchManager.h"
#include "platform/core/Log.h"
#include "platform/nav/NavMeshAgent.h"

namespace zt {

namespace {
constexpr double kSampleInterval = 0.5;
constexpr float kProgress = 0.75f;  // metres that count as having moved on
}  // namespace

void StuckWatch::observe(const OnlineDeathmatchManager& match, double now) {
    if (now < _nextSample) return;
    _nextSample = now + kSampleInterval;
    for (const auto& team : match.bots)
        for (const Handle<Character>& handle : team) {
            auto* bot = dynamic_cast<AIHuman*>(handle.get());
            if (!bot || !bot->machine()) continue;
            const glm::vec3 p = bot->gameObject()->position();
            Track& track = _tracks[handle.id()];
            const FiniteState* state = bot->machine()->current();
            const bool wantsToWalk = !bot->isDead && (state == &bot->wanderWP || state == &bot->chase) &&
                                     bot->agent->enabled() &&
                                     bot->agent->remainingDistance() > bot->movingPrecision;
            const bool moved = glm::distance(p, glm::vec3(track.x, track.y, track.z)) > kProgress;
            if (!wantsToWalk || moved) {
                track = {p.x, p.y, p.z, now, false};
                continue;
            }
            if (track.reported || now - track.since < _seconds) continue;
            track.reported = true;
            const glm::vec3 d = bot->agent->destination();
            SimStuck event{bot->nickname(),
                           now,
                           state == &bot->chase ? "Chase" : "WanderWP",
                           {p.x, p.y, p.z},
                           {d.x, d.y, d.z},
                           bot->agent->remainingDistance()};
            log::warn(
                "sim: {} stuck at ({:.2f}, {:.2f}, {:.2f}) in {} for {:.1f} s, {:.2f} m from ({:.2f}, "
                "{:.2f}, {:.2f})",
                event.nickname, p.x, p.y, p.z, event.state, now - track.since, event.remaining, d.x, d.y,
                d.z);
            _events.push_back(event);
        }
}

}  // namespace zt
