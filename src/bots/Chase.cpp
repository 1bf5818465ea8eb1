#include "bots/Chase.h"

#include "bots/AIActions.h"
#include "bots/AIHuman.h"
#include "bots/Attack.h"
#include "bots/FSMhuman.h"
#include "bots/StateReactions.h"
#include "bots/WanderWP.h"
#include "platform/nav/NavMeshAgent.h"
#include "weapons/Weapon.h"

namespace zt {

void Chase::enter() {
    AIHuman& bot = *fsm->aiHuman;
    if (Weapon* weapon = bot.weapon();
        weapon && weapon->currentAmmo() < weapon->magazine / 5 && !bot.isShooting)
        bot.actions->reload();  // asks for the animation only when the magazine is empty
    if (Character* enemy = fsm->targetToAttack.getCharacter().get()) {
        target = enemy->gameObject()->position();
        bot.actions->setAgentDestination(target);
        FiniteState::enter();
    } else {
        // The target is gone: leave at once; update does not run and WanderWP is entered next frame.
        changeState(fsm->wanderWP);
    }
}

void Chase::update() {
    AIHuman& bot = *fsm->aiHuman;
    bot.actions->lookAtPoint(glm::vec3(target.x, bot.eyes()->position().y, target.z), false);
    bot.actions->autoShot();
    FiniteState::update();
}

void Chase::fixedUpdate() {
    fsm->aiHuman->actions->movePlayer(speedFactor);
}

void Chase::checkConditions() {
    AIHuman& bot = *fsm->aiHuman;
    if (1.1f * bot.movingPrecision > bot.agent->remainingDistance()) changeState(fsm->wanderWP);
    // A target whose scene object was destroyed counts as alive: the bot walks on to the destination.
    if (Character* enemy = fsm->targetToAttack.getCharacter().get(); enemy && enemy->isDead)
        changeState(fsm->wanderWP);
    if (std::optional<float> d = bot_reactions::targetNearestEnemy(*fsm);
        d && *d < bot.weaponRange() * bot.chaseAttackRangeRatio)
        changeState(fsm->attack);
    if (bot.underShot()) {
        bot_reactions::targetShooter(*fsm);
        changeState(fsm->chase);
    }
}

}  // namespace zt
