/*
 * Gives a bot its senses and its motor control, working through the AIHuman that owns the body,
 * the agent and the gun. The perception queries walk the match's character list and all end in one
 * test of a single aim point: angle, range, then a ray. Turning writes the aim angles, walking
 * moves the body and then pulls the navigation agent after it, and firing first updates the
 * engagement whose age sets the reaction delay and the aim error. The bot's aim manager, agent and
 * mover are used without a null check, so they must be set before any action runs.
 */
#include "bots/AIActions.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "bots/AIHuman.h"
#include "bots/LocalAvoidance.h"
#include "match/GameConstants.h"
#include "match/MatchMaster.h"
#include "network/bodies/ThirdPersonManager.h"
#include "platform/core/MathUtil.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/Navigation.h"
#include "platform/physics/CharacterMover.h"
#include "platform/physics/Physics.h"
#include "weapons/Weapon.h"

namespace zt {

namespace {

constexpr float kRadToDeg = 57.29578f;

// Null when there is no match, which the callers treat as nobody to see. Otherwise it points at
// the master's own list, not a copy.
const std::vector<Handle<Character>>* matchCharacters() {
    MatchMaster* master = MatchMaster::instance.get();
    return master ? &master->allCharacters : nullptr;
}

}  // namespace

// One object for the whole process, created on first use and shared by every bot.
CombatStats& AIActions::combatStats() {
    static CombatStats s;
    return s;
}

PerceptionStats& AIActions::stats() {
    static PerceptionStats s;
    return s;
}

// From 350 toward 10 with step 5 the difference is +20, so the angle goes 355, 360, 365, 370.
// There the difference is 0 and the target itself, 10, is returned, which brings the value back
// into range.
float AIActions::stepTowardAngle(float current, float target, float step) {
    const float delta = deltaAngle(current, target);
    if (std::fabs(delta) < step) return target;
    return current + (delta > 0 ? step : -step);
}

// From 7 toward 0 with step 3 this gives 4, 1, 0. It cannot overshoot, because a remainder no
// larger than the step returns the target.
float AIActions::stepToward(float current, float target, float step) {
    if (std::fabs(target - current) <= step) return target;
    return current + (target > current ? step : -step);
}

// `cosSeeAngle` must be the cosine of the bot's own seeAngle, or the two tests disagree. A larger
// cosine means a smaller angle: with seeAngle 60 the limit is 0.5, so 0.6 is inside, 0.4 outside,
// and only values within 0.0001 of 0.5 need the exact angle. Vectors too short to divide by go to
// the exact test as well.
bool AIActions::insideViewAngle(glm::vec3 forward, glm::vec3 d, float cosSeeAngle) const {
    const float denom = std::sqrt(glm::dot(forward, forward) * glm::dot(d, d));
    if (denom >= 1e-15f) {
        const float cosine = glm::dot(forward, d) / denom;
        if (cosine > cosSeeAngle + 1e-4f) return true;
        if (cosine < cosSeeAngle - 1e-4f) return false;
    }
    return angleBetween(forward, d) < aiHuman->seeAngle;
}

// The tests run from cheapest to dearest, so a ray is cast only for a point that passed angle and
// range.
bool AIActions::sees(const GameObject& eyes, const Character& c, const GameObject& s, float cosSeeAngle) {
    const glm::vec3 origin = eyes.position();
    const glm::vec3 d = s.position() - origin;
    if (!insideViewAngle(eyes.forward(), d, cosSeeAngle)) return false;
    const float viewRange = aiHuman->skillTuning().viewRange;
    // A viewRange of 0 means no limit. Squared lengths are compared to save a square root.
    if (viewRange > 0 && glm::dot(d, d) > viewRange * viewRange) return false;
    ++stats().anglePassed;
    ++stats().rays;
    RaycastHit hit;
    if (!Physics::raycast(origin, d, &hit)) return false;
    // Whatever the ray meets first decides: a wall or another fighter in between hides the point.
    return hit.gameObject() == c.gameObject();
}

// spotNearest must keep giving the first entry of this list, so a change to the filter, the choice
// of aim point or the order has to be made in both.
std::vector<SpottedCharacters> AIActions::spotCharacters() {
    ++stats().spotCalls;
    std::vector<SpottedCharacters> spotted;
    const auto* all = matchCharacters();
    GameObject* eyes = aiHuman->eyes();
    if (!all || !eyes) return spotted;
    const float cosSee = std::cos(glm::radians(aiHuman->seeAngle));
    for (const Handle<Character>& handle : *all) {
        Character* c = handle.get();
        if (!c || c->team() == aiHuman->team() || c->isDead || c == aiHuman) continue;
        GameObject* points = c->spotPoints.get();
        if (!points) continue;
        for (std::size_t i = 0; i < points->childCount(); ++i) {
            GameObject* s = points->child(i);
            if (!sees(*eyes, *c, *s, cosSee)) continue;
            spotted.emplace_back(c, s, glm::distance(eyes->position(), s->position()));
            break;  // the first visible aim point in child order is the best spot
        }
    }
    // Stability keeps enemies at equal distance in match order, which spotNearest reproduces with
    // its `order` field.
    std::stable_sort(spotted.begin(), spotted.end(),
                     [](const SpottedCharacters& a, const SpottedCharacters& b) {
                         return a.getDistance() < b.getDistance();
                     });
    return spotted;
}

// Suppose A has bound 10 but its first visible point is at 14, B has bound 12 and is seen at 12,
// and C has bound 20. A is tried first and gives 14, B can still beat that and does, and C is
// never given a ray.
std::optional<SpottedCharacters> AIActions::spotNearest() {
    ++stats().spotCalls;
    const auto* all = matchCharacters();
    GameObject* eyes = aiHuman->eyes();
    if (!all || !eyes) return std::nullopt;
    const glm::vec3 origin = eyes->position();
    const glm::vec3 forward = eyes->forward();
    const float cosSee = std::cos(glm::radians(aiHuman->seeAngle));

    // Each living enemy with the distance of its nearest aim point inside the view angle: no record of
    // that enemy can be nearer than this.
    std::vector<Candidate>& candidates = _candidates;
    candidates.clear();
    for (std::size_t k = 0; k < all->size(); ++k) {
        Character* c = (*all)[k].get();
        if (!c || c->team() == aiHuman->team() || c->isDead || c == aiHuman) continue;
        GameObject* points = c->spotPoints.get();
        if (!points) continue;
        // Infinity marks an enemy with no aim point inside the view angle, who is then dropped.
        // Walls and viewRange are ignored here, so the bound may be too low but never too high.
        float bound = std::numeric_limits<float>::infinity();
        for (std::size_t i = 0; i < points->childCount(); ++i) {
            const glm::vec3 p = points->child(i)->position();
            if (insideViewAngle(forward, p - origin, cosSee))
                bound = std::min(bound, glm::distance(origin, p));
        }
        if (bound < std::numeric_limits<float>::infinity()) candidates.push_back({c, bound, k});
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.bound < b.bound; });

    std::optional<SpottedCharacters> best;
    std::size_t bestOrder = 0;
    for (const Candidate& cand : candidates) {
        // The comparison is strict because an enemy whose bound equals the best distance may still
        // tie and win by its place in the list.
        if (best && cand.bound > best->getDistance()) break;  // nobody farther on can be nearer
        GameObject* points = cand.c->spotPoints.get();
        for (std::size_t i = 0; i < points->childCount(); ++i) {
            GameObject* s = points->child(i);
            if (!sees(*eyes, *cand.c, *s, cosSee)) continue;
            const float d = glm::distance(origin, s->position());
            if (!best || d < best->getDistance() || (d == best->getDistance() && cand.order < bestOrder)) {
                best = SpottedCharacters(cand.c, s, d);
                bestOrder = cand.order;
            }
            // Stops at the first visible point even if a later one is nearer, as spotCharacters
            // does.
            break;
        }
    }
    return best;
}

// The team and death checks are repeated here because `likely` reaches this method without passing
// through any filter.
bool AIActions::seesAny(const GameObject& eyes, const Character& c, float cosSeeAngle) {
    if (c.team() == aiHuman->team() || c.isDead || &c == aiHuman) return false;
    GameObject* points = c.spotPoints.get();
    if (!points) return false;
    for (std::size_t i = 0; i < points->childCount(); ++i)
        if (sees(eyes, c, *points->child(i), cosSeeAngle)) return true;
    return false;
}

bool AIActions::anySpotted(const Character* likely) {
    ++stats().spotCalls;
    const auto* all = matchCharacters();
    GameObject* eyes = aiHuman->eyes();
    if (!all || !eyes) return false;
    const float cosSee = std::cos(glm::radians(aiHuman->seeAngle));
    if (likely && seesAny(*eyes, *likely, cosSee)) return true;
    for (const Handle<Character>& handle : *all) {
        Character* c = handle.get();
        if (c && c != likely && seesAny(*eyes, *c, cosSee)) return true;
    }
    return false;
}

// Heading 0 is +z and 90 is +x. A point toward −x gives −90, which becomes 270.
void AIActions::lookAtPoint(glm::vec3 pointToLook, bool lookForward) {
    ThirdPersonManager& tps = *aiHuman->tpsManager;
    const float dt = Time::current().deltaTime();
    const glm::vec3 eyes = aiHuman->eyes()->position();
    glm::vec3 d = pointToLook - eyes;
    d.y = 0;
    float heading = std::atan2(d.x, d.z) * kRadToDeg;
    if (heading < 0) heading += 360.0f;
    tps.yRot = stepTowardAngle(tps.yRot, heading, aiHuman->rotationSpeedY * dt);
    if (lookForward) return;
    const GameObject& body = *aiHuman->gameObject();
    const glm::vec3 right = body.right();
    glm::vec3 e = pointToLook - eyes;
    // Taking out the sideways part leaves the pitch in the body's own up-forward plane, so it does
    // not depend on how far the body still has to turn. A local remainder of 3 up and 3 forward
    // gives 45 degrees.
    e -= right * glm::dot(e, right);
    e = body.inverseTransformDirection(e);
    const float pitch = std::atan2(e.y, e.z) * kRadToDeg;
    tps.xRot = stepTowardAngle(tps.xRot, pitch, aiHuman->rotationSpeedX * dt);
}

// The heading may be negative here, which does no harm because stepTowardAngle reduces the
// difference itself.
void AIActions::lookForward() {
    ThirdPersonManager& tps = *aiHuman->tpsManager;
    const float dt = Time::current().deltaTime();
    tps.xRot = stepToward(tps.xRot, 0.0f, aiHuman->rotationSpeedX * dt);
    const glm::vec3 v = aiHuman->agent->desiredVelocity();
    const float heading = std::atan2(v.x, v.z) * kRadToDeg;
    tps.yRot = stepTowardAngle(tps.yRot, heading, aiHuman->rotationSpeedY * dt);
}

// A tick either turns or draws a new heading, not both. The turn ends exactly on the angle, so a
// draw always follows. The destination is set again on each call, ahead of the current facing, so
// the path bends as the body turns.
void AIActions::lookAround(float radius) {
    ThirdPersonManager& tps = *aiHuman->tpsManager;
    if (std::fabs(tps.yRot - lookAroundAngle) > lookAroundPrecision) {
        tps.yRot =
            stepTowardAngle(tps.yRot, lookAroundAngle, aiHuman->rotationSpeedY * Time::current().deltaTime());
    } else {
        lookAroundAngle = static_cast<float>(Random::global().range(0, 360));
    }
    const GameObject& body = *aiHuman->gameObject();
    setAgentDestination(body.position() + body.forward() * radius);
}

glm::vec3 AIActions::setAgentDestination(glm::vec3 dest) {
    NavMeshAgent& agent = *aiHuman->agent;
    NavMeshHit hit;
    // An agent 2 units high searches up to 4 units around `dest`.
    if (!Navigation::samplePosition(dest, &hit, 2.0f * agent.height())) return glm::vec3(0);
    agent.setDestination(hit.position);
    return hit.position;
}

// Only the direction is taken from the plan. The speed comes from the agent's setting times
// `speedFactor`.
void AIActions::movePlayer(float speedFactor) {
    NavMeshAgent& agent = *aiHuman->agent;
    CharacterMover& mover = *aiHuman->characterController;
    const float dt = Time::current().fixedDeltaTime();
    // The agent's plan, turned aside for fighters in the way (the agents do not avoid each other).
    glm::vec3 v = LocalAvoidance::steer(*aiHuman, agent.desiredVelocity());
    const float length = glm::length(v);
    // The zero check avoids a division that would put NaN into the movement.
    v = length > 0 ? v / length : glm::vec3(0);
    // A reference to the bot's own vector, so the falling speed in y builds up from tick to tick.
    glm::vec3& moveDir = aiHuman->moveDir;
    moveDir.x = v.x * agent.speed() * speedFactor;
    moveDir.z = v.z * agent.speed() * speedFactor;
    if (mover.isGrounded()) {
        // A steady downward push holds the body to slopes and steps. It is also the speed a fall
        // starts from when the bot leaves an edge.
        moveDir.y = -10.0f;
    } else {
        moveDir += Physics::gravity() * 2.0f * dt;  // a falling bot drops at twice the world's gravity
    }
    if (agent.remainingDistance() > aiHuman->movingPrecision) {
        mover.move(moveDir * dt);
        agent.isStopped(false);
    } else {
        mover.move(glm::vec3(0));
        agent.isStopped(true);
    }
    // The body leads; the agent only plans from where the body is.
    const glm::vec3 position = aiHuman->gameObject()->position();
    if (agent.nextPosition() != position) agent.nextPosition(position);
    // The agent is told the speed the body really reached, which is lower than planned when
    // something blocks it.
    agent.velocity(mover.velocity());
}

// The zero move comes before the velocity is read, so the agent gets the halted speed. A disabled
// mover is not asked to move.
void AIActions::stop() {
    NavMeshAgent& agent = *aiHuman->agent;
    CharacterMover& mover = *aiHuman->characterController;
    if (mover.enabled()) mover.move(glm::vec3(0));
    agent.velocity(mover.velocity());
    agent.nextPosition(aiHuman->gameObject()->position());
    agent.isStopped(true);
}

void AIActions::autoShot() {
    GameObject* eyes = aiHuman->eyes();
    const Ray ray{eyes->position(), eyes->forward()};
    // Cleared first, so every early return below leaves the bot not shooting.
    aiHuman->isShooting = false;
    Weapon* weapon = aiHuman->weapon();
    if (!weapon) return;
    if (weapon->currentAmmo() == 0) {
        reload();
        return;
    }
    RaycastHit hit;
    if (!Physics::raycast(ray, &hit, weapon->range)) return;
    GameObject* hitObject = hit.gameObject();
    Character* enemy = hitObject ? hitObject->getComponent<Character>() : nullptr;
    if (!enemy) return;
    if (enemy->team() == aiHuman->team() || enemy->isDead) return;
    const SkillTuning& skill = aiHuman->skillTuning();
    // Must come before engagedSeconds, since a new enemy restarts the clock. With a reaction time
    // of 0.3 a bot 0.1 seconds in holds fire.
    engage(enemy);
    const float engaged = static_cast<float>(engagedSeconds());
    if (engaged < skill.reactionTime) return;  // not reacted yet: no shot, not shooting
    // Spread grows with movement: none when standing, half of shotSpread at half the agent's
    // speed.
    weapon->spreadMultiplier = aiHuman->shotSpread * (glm::length(aiHuman->characterController->velocity()) /
                                                      aiHuman->agent->speed());
    glm::vec3 offset = Random::global().insideUnitSphere() * weapon->spread * weapon->spreadMultiplier;
    // The skill's aim error comes on top of the gun's spread; no draw at all when there is none, so a
    // level without it plays exactly as the template does.
    if (const float error = skill.aimErrorAfter(engaged); error > 0)
        offset += Random::global().insideUnitSphere() * error;
    // The offset shifts the point aimed at, not the angle, so 0.5 units is about 5.7 degrees off
    // at distance 5 but only 0.57 at 50.
    const Ray shotRay{ray.origin, (hit.point - offset) - ray.origin};
    if (countShots) {
        countShot(*weapon, shotRay);
    } else {
        weapon->shot(true, shotRay, false);
    }
    // Set once the trigger is pulled, even if the gun's fire timer holds the round back.
    aiHuman->isShooting = true;
}

// With a memory of 2 seconds, an enemy last seen at 5.0 and met again at 6.5 continues the
// engagement, while at 7.5 it starts afresh.
void AIActions::engage(Character* enemy) {
    const double now = Time::current().time();
    if (_engaged.get() != enemy || now - _engagedLastSeen > aiHuman->skillTuning().reactionMemory) {
        _engaged = enemy;
        _engagedSince = now;
    }
    _engagedLastSeen = now;
}

// Runs on while the enemy is out of sight, so it means something only right after engage.
double AIActions::engagedSeconds() const {
    return Time::current().time() - _engagedSince;
}

void AIActions::countShot(Weapon& weapon, const Ray& shotRay) {
    // The gun casts this very ray against the same world; cast it first, while a fighter it kills
    // still has its collider, and count it only if the shot goes off.
    const int before = weapon.currentAmmo();
    RaycastHit hit;
    const bool hitSomething =
        weapon.fireTimer >= weapon.fireRate && before >= 1 && Physics::raycast(shotRay, &hit, weapon.range);
    Character* target =
        hitSomething && hit.gameObject() ? hit.gameObject()->getComponent<Character>() : nullptr;
    weapon.shot(true, shotRay, false);
    // A magazine that did not go down means no shot went off, and nothing is counted.
    if (weapon.currentAmmo() >= before) return;
    CombatStats& s = combatStats();
    ++s.shots;
    // A miss or a hit on a teammate still counts as a shot, but not as a hit.
    if (!target || target->team() == aiHuman->team()) return;
    ++s.hits;
    GameObject* points = target->spotPoints.get();
    // Only the height is compared with the first aim point, not the sideways distance.
    if (points && points->childCount() > 0 &&
        std::fabs(points->child(0)->position().y - hit.point.y) < GameConstants::headRadius)
        ++s.headshots;
}

// Only raises the request and leaves the ammo alone, so calling it on each tick with an empty
// magazine just sets the same flag again.
void AIActions::reload() {
    Weapon* weapon = aiHuman->weapon();
    if (weapon && weapon->currentAmmo() == 0) aiHuman->tpsManager->reload = true;
}

}  // namespace zt
