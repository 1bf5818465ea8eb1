/*
 * Times a bot's pause between two walks: enter() zeroes the clock and draws the length, update()
 * adds the frame time, and the base update() then runs the checks.
 */
#include "bots/LookAround.h"

#include "bots/AIActions.h"
#include "bots/AIHuman.h"
#include "bots/Attack.h"
#include "bots/Chase.h"
#include "bots/FSMhuman.h"
#include "bots/StateReactions.h"
#include "bots/WanderWP.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"

namespace zt {

void LookAround::enter() {
    timer = 0;
    duration = Random::global().range(lookAroundDurationMin, lookAroundDurationMax);
    FiniteState::enter();
}

void LookAround::update() {
    fsm->aiHuman->actions->lookAround(radius);
    timer += Time::current().deltaTime();
    FiniteState::update();
}

void LookAround::fixedUpdate() {
    fsm->aiHuman->actions->movePlayer(speedFactor);
}

// The last matching check wins, so an enemy in sight overrides a hit taken, which overrides the
// elapsed timer. The target record is overwritten in the same order.
void LookAround::checkConditions() {
    AIHuman& bot = *fsm->aiHuman;
    if (timer > duration) changeState(fsm->wanderWP);
    if (bot.underShot()) {
        bot_reactions::targetShooter(*fsm);
        changeState(fsm->chase);
    }
    if (std::optional<float> d = bot_reactions::targetNearestEnemy(*fsm)) {
        const float attackDistance = bot.weaponRange() * bot.chaseAttackRangeRatio;
        changeState(*d < attackDistance ? static_cast<FiniteState*>(fsm->attack) : fsm->chase);
    }
}

}  // namespace zt
