#pragma once
// A bot's state machine: one instance of each state (owned by the bot, shared here by reference), the
// current state and the target record. The bot steps it once per frame tick (process) and once per
// physics tick (fixedUpdateProcess); stop() freezes it, play() wakes it up and sends it toward WanderWP.
#include "bots/SpottedCharacters.h"

namespace zt {

class AIHuman;
class FiniteState;
class WanderWP;
class LookAround;
class Attack;
class Chase;

class FSMhuman {
  public:
    /// Initialises the states (WanderWP, Attack, LookAround, Chase, in that order); WanderWP is current.
    FSMhuman(AIHuman* _aiHuman, WanderWP* _wanderWP, LookAround* _lookAround, Attack* _attack, Chase* _chase);
    FSMhuman(const FSMhuman&) = delete;
    FSMhuman& operator=(const FSMhuman&) = delete;

    /// Frame tick: the current state's process(), unless stopped.
    void process();
    /// Physics tick: the current state's fixedUpdate(), unless stopped or the state is not at UPDATE.
    void fixedUpdateProcess();
    void stop() { isStopped = true; }
    /// Runs again, and asks the current state (whatever it is) to leave toward WanderWP.
    void play();

    FiniteState* current() const { return currentState; }
    bool stopped() const { return isStopped; }

    AIHuman* aiHuman = nullptr;
    WanderWP* wanderWP = nullptr;
    LookAround* lookAround = nullptr;
    Attack* attack = nullptr;
    Chase* chase = nullptr;
    /// The current target; the states replace it whenever they pick one, nothing clears it.
    SpottedCharacters targetToAttack;

  private:
    friend class AIHuman;  // the bot's own stop() sets the flag directly
    FiniteState* currentState = nullptr;
    bool isStopped = false;
};

}  // namespace zt
