#include "bots/FiniteState.h"

namespace zt {

void FiniteState::initializeState(FSMhuman* _fsm) {
    fsm = _fsm;
    stage = Stage::ENTER;
}

void FiniteState::changeState(FiniteState* newState) {
    nextState = newState;
    exit();
}

void FiniteState::enter() {
    stage = Stage::UPDATE;
}

void FiniteState::update() {
    stage = Stage::UPDATE;
    checkConditions();
}

void FiniteState::fixedUpdate() {}

void FiniteState::exit() {
    stage = Stage::EXIT;
}

void FiniteState::checkConditions() {}

FiniteState* FiniteState::process() {
    // Each step reads the stage again: an entry may already ask to leave, and then update is skipped.
    if (stage == Stage::ENTER) enter();
    if (stage == Stage::UPDATE) update();
    if (stage == Stage::EXIT) {
        stage = Stage::ENTER;
        return nextState;
    }
    return this;
}

void FiniteState::fixedUpdateProcess() {
    if (stage == Stage::UPDATE) fixedUpdate();
}

}  // namespace zt
