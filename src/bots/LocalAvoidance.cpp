#include "bots/LocalAvoidance.h"

#include <algorithm>

#include "bots/AIHuman.h"
#include "match/MatchMaster.h"
#include "platform/core/MathUtil.h"
#include "platform/nav/Navigation.h"

namespace zt {

namespace {

/// Whether the walkable area reaches `point` (the mesh keeps a body's radius from walls).
bool walkable(glm::vec3 point) {
    NavMeshHit hit;
    return Navigation::samplePosition(point, &hit, 0.5f) &&
           glm::distance(glm::vec2(hit.position.x, hit.position.z), glm::vec2(point.x, point.z)) < 0.2f;
}

}  // namespace

glm::vec3 LocalAvoidance::steer(const AIHuman& bot, glm::vec3 desired) {
    glm::vec3 flat(desired.x, 0.0f, desired.z);
    const float speed = glm::length(flat);
    MatchMaster* master = MatchMaster::instance.get();
    if (speed <= 0.0f || !master) return desired;
    const glm::vec3 heading = flat / speed;
    const glm::vec3 self = bot.gameObject()->position();
    glm::vec3 turn(0.0f);
    for (const Handle<Character>& handle : master->allCharacters) {
        const Character* other = handle.get();
        if (!other || other == &bot || other->isDead) continue;
        glm::vec3 toOther = other->gameObject()->position() - self;
        toOther.y = 0.0f;
        const float d = glm::length(toOther);
        if (d >= reach || d <= 1e-4f) continue;
        const glm::vec3 dir = toOther / d;
        if (glm::dot(dir, heading) <= 0.0f) continue;  // behind or beside: it is not in the way
        const float closeness = std::clamp((reach - d) / (reach - contact), 0.0f, 1.0f);
        // Pass it on the bot's right, unless a wall or a ledge is there: then on its left.
        glm::vec3 side = glm::cross(kUp, dir);
        if (!walkable(self + side * 0.6f) && walkable(self - side * 0.6f)) side = -side;
        turn += (side * 1.5f - dir) * closeness;
    }
    if (turn == glm::vec3(0.0f)) return desired;
    glm::vec3 steered = heading + turn;
    steered.y = 0.0f;
    const float length = glm::length(steered);
    // Fully cancelled (pressed straight into someone): sidestep to the right.
    steered = length > 1e-4f ? steered / length : glm::cross(kUp, heading);
    return steered * speed + glm::vec3(0.0f, desired.y, 0.0f);
}

}  // namespace zt
