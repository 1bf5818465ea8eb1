#include "bots/Attack.h"

#include <cmath>

#include "bots/AIActions.h"
#include "bots/AIHuman.h"
#include "bots/Chase.h"
#include "bots/FSMhuman.h"
#include "bots/WanderWP.h"
#include "platform/core/MathUtil.h"
#include "platform/core/Time.h"

namespace zt {

namespace {
float now() {
    return static_cast<float>(Time::current().time());
}
}  // namespace

void Attack::enter() {
    AIHuman& bot = *fsm->aiHuman;
    target = fsm->targetToAttack.getBestSpot();
    // A skill level may swing onto the chest instead (an aim that lands body shots, not head shots).
    if (bot.skillTuning().aimAtChest)
        if (Character* enemy = fsm->targetToAttack.getCharacter().get())
            if (GameObject* points = enemy->spotPoints.get(); points && points->childCount() > 1)
                target = points->child(1);
    GameObject* eyes = bot.eyes();
    targetFollower = eyes->position() + eyes->forward();
    startTime = now();
    bot.actions->stop();
    FiniteState::enter();
}

void Attack::update() {
    AIHuman& bot = *fsm->aiHuman;
    if (GameObject* aim = target.get()) {
        const float t = now();
        reactivityDelta = reactivityFactor * std::exp(t - startTime);
        const glm::vec3 aimPosition = aim->position();
        // Close to the aim point: set the clock back so that from the next frame the speed starts again
        // at about minReactivity; this frame still moves at the speed just computed.
        if (glm::distance(targetFollower, aimPosition) < 1.0f)
            startTime = t - std::log(minReactivity / reactivityFactor);
        targetFollower =
            moveTowards(targetFollower, aimPosition, reactivityDelta * Time::current().deltaTime());
        bot.actions->lookAtPoint(targetFollower, false);
    }
    bot.actions->autoShot();
    FiniteState::update();
}

void Attack::fixedUpdate() {
    fsm->aiHuman->actions->movePlayer(0.0f);
}

void Attack::checkConditions() {
    AIHuman& bot = *fsm->aiHuman;
    if (GameObject* aim = target.get()) {
        // Any enemy in sight keeps the attack going, even when the target itself has stepped behind cover.
        const bool seesSomeone = AIActions::exhaustivePerception
                                     ? !bot.actions->spotCharacters().empty()
                                     : bot.actions->anySpotted(fsm->targetToAttack.getCharacter().get());
        if (!seesSomeone) changeState(fsm->chase);
        const float attackDistance = bot.weaponRange() * bot.chaseAttackRangeRatio;
        if (glm::distance(bot.gameObject()->position(), aim->position()) > attackDistance)
            changeState(fsm->chase);
        Character* enemy = fsm->targetToAttack.getCharacter().get();
        if (enemy && !enemy->isDead) return;
    }
    changeState(fsm->wanderWP);
}

void Attack::exit() {
    fsm->aiHuman->isShooting = false;
    FiniteState::exit();
}

}  // namespace zt
