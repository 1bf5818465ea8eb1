#include "bots/LocalAvoidance.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "bots/AIHuman.h"
#include "match/MatchMaster.h"
#include "platform/core/MathUtil.h"
#include "platform/nav/Navigation.h"
#include "platform/physics/CharacterMover.h"

namespace zt {

namespace {

/// Headings tried, in degrees from the planned one (positive turns right), in order of preference.
constexpr float kTurns[] = {0, 20, -20, 40, -40, 65, -65, 90, -90, 120, -120, 150, -150, 180};

/// Whether the walkable area reaches `point` (the mesh keeps a body's radius from walls).
bool walkable(glm::vec3 point) {
    NavMeshHit hit;
    return Navigation::samplePosition(point, &hit, 0.5f) &&
           glm::distance(glm::vec2(hit.position.x, hit.position.z), glm::vec2(point.x, point.z)) < 0.15f;
}

struct Neighbour {
    glm::vec3 offset;    // from the bot, horizontal
    glm::vec3 velocity;  // horizontal
};

/// How soon (0 to 1 of the horizon; -1: never) walking at `velocity` brings the bot closer to `n` than
/// `LocalAvoidance::contact`, or, already touching, any closer than it is now.
float collision(const Neighbour& n, glm::vec3 velocity) {
    const glm::vec3 relative = n.velocity - velocity;
    const float now = glm::length(n.offset);
    const float speed2 = glm::dot(relative, relative);
    float t = speed2 > 1e-8f ? -glm::dot(n.offset, relative) / speed2 : 0.0f;
    t = std::clamp(t, 0.0f, LocalAvoidance::horizon);
    const float closest = glm::length(n.offset + relative * t);
    const float limit = std::min(LocalAvoidance::contact, now - 0.01f);
    return closest < limit ? t / LocalAvoidance::horizon : -1.0f;
}

}  // namespace

glm::vec3 LocalAvoidance::steer(const AIHuman& bot, glm::vec3 desired) {
    const glm::vec3 flat(desired.x, 0.0f, desired.z);
    const float speed = glm::length(flat);
    MatchMaster* master = MatchMaster::instance.get();
    if (speed <= 0.0f || !master) return desired;
    const glm::vec3 self = bot.gameObject()->position();

    std::vector<Neighbour> near;
    for (const Handle<Character>& handle : master->allCharacters) {
        const Character* other = handle.get();
        if (!other || other == &bot || other->isDead) continue;
        glm::vec3 offset = other->gameObject()->position() - self;
        offset.y = 0.0f;
        if (glm::length(offset) >= reach) continue;
        glm::vec3 velocity(0.0f);
        if (const auto* mover = other->getComponent<CharacterMover>(); mover && mover->enabled())
            velocity = glm::vec3(mover->velocity().x, 0.0f, mover->velocity().z);
        near.push_back({offset, velocity});
    }
    if (near.empty()) return desired;

    const glm::vec3 heading = flat / speed;
    glm::vec3 best = heading;
    float bestCost = 1e9f;
    for (float turn : kTurns) {
        const glm::vec3 u = angleAxis(turn, kUp) * heading;
        float cost = std::fabs(turn) / 90.0f + (turn < 0 ? 0.01f : 0.0f);  // ties go to the right
        bool blocked = false;
        for (const Neighbour& n : near)
            if (const float t = collision(n, u * speed); t >= 0) {
                cost += 3.0f - 2.0f * t;  // the sooner, the worse
                blocked = true;
            }
        if (turn == 0.0f && !blocked) return desired;  // the plan is clear: keep it exactly
        if (cost >= bestCost) continue;
        if (turn != 0.0f && !walkable(self + u * 0.6f)) cost += 4.0f;
        if (cost < bestCost) {
            bestCost = cost;
            best = u;
        }
    }
    return best * speed + glm::vec3(0.0f, desired.y, 0.0f);
}

}  // namespace zt
