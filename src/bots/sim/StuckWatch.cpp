/*
 * Samples the bots of a match about twice per second of match time and records an event for one
 * that wants to walk but stays near the same spot too long. Each bot has a track with the place
 * and time of its last progress; a sample restarts that track, lets it age, or turns it into a
 * logged event. A later sample completes the event, once the bot moves on, dies or stops wanting
 * to walk. Match time must not run backwards between calls, since the sampling gate and the
 * durations rest on it.
 */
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
            // A bot within movingPrecision of its destination has arrived, so standing there is
            // not being stuck.
            const bool wantsToWalk = !bot->isDead && (state == &bot->wanderWP || state == &bot->chase) &&
                                     bot->agent->enabled() &&
                                     bot->agent->remainingDistance() > bot->movingPrecision;
            // Measured from the place of the last progress, not from the previous sample, so slow
            // drift adds up: 0.3 m per sample counts on the third one (0.9 m), while jitter on the
            // spot does not.
            const bool moved = glm::distance(p, glm::vec3(track.x, track.y, track.z)) > kProgress;
            if (!wantsToWalk || moved) {
                if (track.reported && !_events.empty())
                    for (auto it = _events.rbegin(); it != _events.rend(); ++it)
                        if (it->nickname == bot->nickname()) {
                            // The search runs from the newest event back, as older ones of the
                            // same bot are already closed. The duration counts from the last
                            // progress, so it includes the wait before the report.
                            it->lasted = now - track.since;
                            log::info("sim: {} moves on after {:.1f} s", it->nickname, it->lasted);
                            break;
                        }
                track = {p.x, p.y, p.z, now, false};
                continue;
            }
            // One event per standstill: with a limit of 4 s and the last progress at 10 s, it is
            // made by the first sample from 14 s on.
            if (track.reported || now - track.since < _seconds) continue;
            track.reported = true;
            const glm::vec3 d = bot->agent->destination();
            // What is around it: the nearest other living fighter, and where the agent thinks it is.
            float nearest = 1e9f;
            std::string nearestName;
            for (const Handle<Character>& other : match.allCharacters)
                if (Character* c = other.get(); c && c != bot && !c->isDead) {
                    const float dist = glm::distance(c->gameObject()->position(), p);
                    if (dist < nearest) {
                        nearest = dist;
                        nearestName = c->nickname();
                        if (auto* b = dynamic_cast<AIHuman*>(c); b && b->machine()) {
                            const FiniteState* st = b->machine()->current();
                            nearestName += st == &b->attack     ? " (attacking)"
                                           : st == &b->chase    ? " (chasing)"
                                           : st == &b->wanderWP ? " (roaming)"
                                                                : " (looking around)";
                        }
                    }
                }
            const glm::vec3 a = bot->agent->nextPosition();
            const glm::vec3 v = bot->agent->desiredVelocity();
            // The omitted last field, lasted, starts at 0, meaning still stuck.
            SimStuck event{bot->nickname(),
                           now,
                           state == &bot->chase ? "Chase" : "WanderWP",
                           {p.x, p.y, p.z},
                           {d.x, d.y, d.z},
                           bot->agent->remainingDistance()};
            log::warn(
                "sim: at {:.1f} s {} stuck at ({:.2f}, {:.2f}, {:.2f}) in {} for {:.1f} s, {:.2f} m from "
                "({:.2f}, "
                "{:.2f}, {:.2f}); "
                "agent at ({:.2f}, {:.2f}, {:.2f}) wants ({:.2f}, {:.2f}, {:.2f}); nearest fighter {} at "
                "{:.2f} m",
                now, event.nickname, p.x, p.y, p.z, event.state, now - track.since, event.remaining, d.x, d.y,
                d.z, a.x, a.y, a.z, v.x, v.y, v.z, nearestName, nearest);
            _events.push_back(event);
        }
}

}  // namespace zt
