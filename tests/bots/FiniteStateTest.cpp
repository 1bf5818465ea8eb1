// The transition discipline of a state on its own: requests take effect only when the state's frame
// processing returns, the last request of a check wins, an entry may leave at once, and physics ticks
// reach a state only while it is at UPDATE.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "bots/FiniteState.h"

namespace zt {
namespace {

using Stage = FiniteState::Stage;

/// Records every hook it runs into a shared log; the check and the entry run scripted actions.
class ScriptedState : public FiniteState {
  public:
    ScriptedState(std::string name, std::vector<std::string>& log) : _name(std::move(name)), _log(log) {}
    void enter() override {
        _log.push_back(_name + ".enter");
        if (onEnter) onEnter(*this);
        if (currentStage() != Stage::EXIT) FiniteState::enter();
    }
    void update() override {
        _log.push_back(_name + ".update");
        FiniteState::update();
    }
    void fixedUpdate() override { _log.push_back(_name + ".fixed"); }
    void exit() override {
        _log.push_back(_name + ".exit");
        FiniteState::exit();
    }
    void checkConditions() override {
        _log.push_back(_name + ".check");
        if (onCheck) onCheck(*this);
    }
    std::function<void(ScriptedState&)> onEnter;
    std::function<void(ScriptedState&)> onCheck;

  private:
    std::string _name;
    std::vector<std::string>& _log;
};

TEST(FiniteState, RequestTakesEffectWhenProcessReturnsAndLastRequestWins) {
    std::vector<std::string> log;
    ScriptedState a("a", log), b("b", log), c("c", log);
    for (FiniteState* s :
         {static_cast<FiniteState*>(&a), static_cast<FiniteState*>(&b), static_cast<FiniteState*>(&c)})
        s->initializeState(nullptr);
    a.onCheck = [&](ScriptedState& self) {
        self.changeState(&b);
        EXPECT_EQ(self.currentStage(), Stage::EXIT);  // recorded, not switched
        self.changeState(&c);
    };

    FiniteState* current = a.process();
    EXPECT_EQ(current, &c);
    EXPECT_EQ(a.currentStage(), Stage::ENTER) << "a left state is ready to be entered again";
    EXPECT_EQ(log, (std::vector<std::string>{"a.enter", "a.update", "a.check", "a.exit", "a.exit"}));
    EXPECT_EQ(b.currentStage(), Stage::ENTER);

    // The new state runs its entry and its first update with its check in one frame tick.
    log.clear();
    current = current->process();
    EXPECT_EQ(current, &c);
    EXPECT_EQ(log, (std::vector<std::string>{"c.enter", "c.update", "c.check"}));
    EXPECT_EQ(c.currentStage(), Stage::UPDATE);

    // Staying: update and check only.
    log.clear();
    current->process();
    EXPECT_EQ(log, (std::vector<std::string>{"c.update", "c.check"}));
}

TEST(FiniteState, EntryThatLeavesAtOnceSkipsUpdate) {
    std::vector<std::string> log;
    ScriptedState a("a", log), b("b", log);
    a.initializeState(nullptr);
    b.initializeState(nullptr);
    a.onEnter = [&](ScriptedState& self) { self.changeState(&b); };
    EXPECT_EQ(a.process(), &b);
    EXPECT_EQ(log, (std::vector<std::string>{"a.enter", "a.exit"}));
}

TEST(FiniteState, StateNamingItselfRestartsWithAFreshEntry) {
    std::vector<std::string> log;
    ScriptedState a("a", log);
    a.initializeState(nullptr);
    int checks = 0;
    a.onCheck = [&](ScriptedState& self) {
        if (++checks == 1) self.changeState(&self);
    };
    EXPECT_EQ(a.process(), &a);
    EXPECT_EQ(a.currentStage(), Stage::ENTER);
    log.clear();
    a.process();
    EXPECT_EQ(log, (std::vector<std::string>{"a.enter", "a.update", "a.check"}));
}

TEST(FiniteState, PhysicsTicksReachOnlyAnEnteredState) {
    std::vector<std::string> log;
    ScriptedState a("a", log), b("b", log);
    a.initializeState(nullptr);
    b.initializeState(nullptr);

    a.fixedUpdateProcess();  // not entered yet
    EXPECT_TRUE(log.empty());
    a.process();
    log.clear();
    a.fixedUpdateProcess();
    EXPECT_EQ(log, (std::vector<std::string>{"a.fixed"}));

    // Asked to leave outside a check (as a birth does): no more physics work until the switch.
    a.changeState(&b);
    log.clear();
    a.fixedUpdateProcess();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(a.process(), &b);
    EXPECT_EQ(log, (std::vector<std::string>{})) << "a state at EXIT only completes its exit";
}

}  // namespace
}  // namespace zt
