/*
 * Sends a bot from waypoint to waypoint. enter() draws a speed and a destination and reloads, the
 * ticks in between only look ahead and walk, and the checks end the leg on arrival or contact.
 * Each return to this state draws a new leg.
 */
#include "bots/WanderWP.h"

#include "bots/AIActions.h"
#include "bots/AIHuman.h"
#include "bots/Attack.h"
#include "bots/Chase.h"
#include "bots/FSMhuman.h"
#include "bots/LookAround.h"
#include "bots/StateReactions.h"
#include "match/MapInfo.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/nav/NavMeshAgent.h"

namespace zt {

// Without a MapInfo both handles stay empty; enter() then logs its warning instead of choosing a
// destination.
void WanderWP::initializeState(FSMhuman* _fsm) {
    FiniteState::initializeState(_fsm);
    if (MapInfo* map = World::findObjectOfType<MapInfo>()) {
        mainWP = map->mainWP;
        rareWP = map->rareWP;
    }
}

void WanderWP::enter() {
    AIHuman& bot = *fsm->aiHuman;
    Random& random = Random::global();
    speedFactor = random.range(minSpeedFactor, maxSpeedFactor);
    // One draw decides the set: with mainProbability 0.8, a value of 0.79 takes the main set and
    // 0.8 the rare one.
    const float r = random.value();
    GameObject* set = r < mainProbability ? mainWP.get() : rareWP.get();
    // Index 0 of each set is never drawn, so a usable set has at least two waypoints.
    if (set && set->childCount() >= 2) {
        const int i = random.range(1, static_cast<int>(set->childCount()));
        const glm::vec2 disc = random.insideUnitCircle();
        target = set->child(static_cast<std::size_t>(i))->position() +
                 glm::vec3(disc.x * variationRadius, 0.0f, disc.y * variationRadius);
        // Keeps the point that setAgentDestination returns rather than the raw draw, since the
        // random offset may have moved it off the walkable area.
        target = bot.actions->setAgentDestination(target);
    } else if (!warnedBadSet) {
        warnedBadSet = true;
        log::warn(
            "bot {}: waypoint set missing or with fewer than two waypoints; keeping the last destination",
            bot.nickname());
    }
    bot.actions->reload();
    FiniteState::enter();
}

void WanderWP::update() {
    fsm->aiHuman->actions->lookForward();
    FiniteState::update();
}

void WanderWP::fixedUpdate() {
    fsm->aiHuman->actions->movePlayer(speedFactor);
}

// Later checks replace the state requested by earlier ones, so sighting an enemy beats being shot,
// and both beat arrival.
void WanderWP::checkConditions() {
    AIHuman& bot = *fsm->aiHuman;
    // With a movingPrecision of 0.5, the leg counts as finished once less than 1.0 remains.
    if (bot.agent->remainingDistance() < 2.0f * bot.movingPrecision) changeState(fsm->lookAround);
    if (bot.underShot()) {
        bot_reactions::targetShooter(*fsm);
        changeState(fsm->chase);
    }
    if (std::optional<float> d = bot_reactions::targetNearestEnemy(*fsm)) {
        // The attack distance here is the whole range; the ratio applies only from the other states.
        changeState(*d < bot.weaponRange() ? static_cast<FiniteState*>(fsm->attack) : fsm->chase);
    }
}

}  // namespace zt
