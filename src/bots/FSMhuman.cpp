/*
 * Runs one state at a time: each state's process returns the state to step next, so a change of
 * state takes hold through that return value.
 */
#include "bots/FSMhuman.h"

#include "bots/Attack.h"
#include "bots/Chase.h"
#include "bots/LookAround.h"
#include "bots/WanderWP.h"

namespace zt {

FSMhuman::FSMhuman(AIHuman* _aiHuman, WanderWP* _wanderWP, LookAround* _lookAround, Attack* _attack,
                   Chase* _chase)
    : aiHuman(_aiHuman), wanderWP(_wanderWP), lookAround(_lookAround), attack(_attack), chase(_chase) {
    wanderWP->initializeState(this);
    attack->initializeState(this);
    lookAround->initializeState(this);
    chase->initializeState(this);
    // Set here so that play, called at the first birth, already has a state to ask.
    currentState = wanderWP;
}

void FSMhuman::process() {
    if (!isStopped) currentState = currentState->process();
}

void FSMhuman::fixedUpdateProcess() {
    if (!isStopped && currentState->currentStage() == FiniteState::Stage::UPDATE) currentState->fixedUpdate();
}

void FSMhuman::play() {
    isStopped = false;
    currentState->changeState(wanderWP);
}

}  // namespace zt
