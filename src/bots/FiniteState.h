#pragma once
// One state of a bot's state machine. The machine never switches the moment a state asks: changeState
// only records the next state and marks this one as exiting, and the switch happens when this frame's
// process() of the state returns. So several requests in one condition check are allowed and the last
// one wins, and a state that has been left is back at ENTER for its next turn.
//
// Every concrete state keeps the base contract: its enter() does its own work and then calls the base
// enter() (stage UPDATE), its update() does its own work and then calls the base update() (stage UPDATE,
// then checkConditions()), its exit() does its own work and then calls the base exit() (stage EXIT).
#include <cstdint>
#include <string>

namespace zt {

class FSMhuman;

class FiniteState {
  public:
    /// The phase of a state.
    enum class Stage : int32_t {
        ENTER = 0,   ///< has not run its entry since it last became current (or ever)
        UPDATE = 1,  ///< entered: runs update each frame tick and fixedUpdate each physics tick
        EXIT = 2,    ///< asked to leave: the machine moves to nextState at the end of this process()
    };

    FiniteState() = default;
    virtual ~FiniteState() = default;
    FiniteState(const FiniteState&) = delete;
    FiniteState& operator=(const FiniteState&) = delete;

    virtual void initializeState(FSMhuman* _fsm);
    /// Records `newState` as the next state and runs exit() (the overridable one).
    virtual void changeState(FiniteState* newState);
    virtual void enter();
    virtual void update();
    virtual void fixedUpdate();
    virtual void exit();
    virtual void checkConditions();

    /// One frame tick of the current state: entry if due, update if entered, and the switch if the state
    /// asked to leave. Returns the state that is current after this tick.
    FiniteState* process();
    /// One physics tick: runs fixedUpdate() only while the state is at UPDATE.
    void fixedUpdateProcess();

    Stage currentStage() const { return stage; }
    FiniteState* pendingState() const { return nextState; }
    FSMhuman* machine() const { return fsm; }

    /// A label set on the bot template; no logic reads it.
    std::string stateName;

  protected:
    Stage stage = Stage::ENTER;
    FSMhuman* fsm = nullptr;
    FiniteState* nextState = nullptr;
};

}  // namespace zt
