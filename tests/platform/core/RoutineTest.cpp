// Timed routines: when each kind of wait resumes, and when a routine stops.
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace zt {
namespace {

// Starts coroutines on this component, advances a headless engine by frames or seconds, and reads
// from counters, flags, times or the log when each one resumed. The routines write through plain
// pointers, so what they point to must live for as long as the engine is being stepped. Host logs
// its own frame ticks beside the routines' marks, which shows their order within a frame.
class Host : public Component {
public:
    std::vector<std::string> log;
    int frameTicks = 0;

protected:
    void onFrame() override {
        ++frameTicks;
        log.push_back("frame");
    }
};

Routine waitThenMark(double seconds, double* resumedAt) {
    co_await waitSeconds(seconds);
    *resumedAt = Time::current().time();
}

Routine markEveryEndOfFrame(Host* host, int times) {
    for (int i = 0; i < times; ++i) {
        co_await endOfFrame();
        host->log.push_back("end");
    }
}

// Has no end of its own, so it suits the tests of what stops a routine. The count rises after the
// wait, so it gives the number of resumes.
Routine countFrames(int* counter) {
    for (;;) {
        co_await nextFrame();
        ++*counter;
    }
}

class RoutineTest : public ::testing::Test {
protected:
    // Must stay first: members are built in the order declared, and the object below is created in
    // this engine's world.
    Engine engine{{.headless = true, .seed = 1, .memoryPrefs = true}};
    GameObject* object = GameObject::create("host");
    Host* host = object->addComponent<Host>();
};

TEST_F(RoutineTest, FiveSecondWaitResumesAfterFiveGameSecondsAndNotBefore) {
    double resumedAt = -1;
    const double start = engine.time().time();
    host->startRoutine(waitThenMark(5.0, &resumedAt));
    engine.runFor(4.95);
    EXPECT_EQ(resumedAt, -1);
    engine.runFor(0.1);
    EXPECT_GE(resumedAt - start, 5.0 - 1e-6);
    // A wait ends on a frame, so it may overrun by up to one frame of 1/30 s.
    EXPECT_LT(resumedAt - start, 5.0 + 1.0 / 30 + 1e-6);
}

TEST_F(RoutineTest, TimeScaleStretchesGameWaitsButNotRealWaits) {
    engine.time().timeScale(0.5f);
    double game = -1;
    host->startRoutine(waitThenMark(1.0, &game));
    engine.run(45);  // 1.5 real seconds = 0.75 game seconds
    EXPECT_EQ(game, -1);
    // 65 frames in all are about 2.17 real seconds, or 1.08 game seconds, which is past the 1 s
    // wait.
    engine.run(20);
    EXPECT_GT(game, 0);
}

TEST_F(RoutineTest, EndOfFrameRunsAfterEveryFrameTick) {
    // The routine marks two frames and returns, so the third frame has no "end".
    host->startRoutine(markEveryEndOfFrame(host, 2));
    host->log.clear();
    engine.step();
    engine.step();
    engine.step();
    EXPECT_EQ(host->log, (std::vector<std::string>{"frame", "end", "frame", "end", "frame"}));
}

TEST_F(RoutineTest, NextFrameRunsOncePerFrameStartingWithTheNextOne) {
    int counter = 0;
    host->startRoutine(countFrames(&counter));
    EXPECT_EQ(counter, 0);
    engine.run(3);
    EXPECT_EQ(counter, 3);
}

TEST_F(RoutineTest, WaitUntilResumesWhenTheConditionHolds) {
    bool flag = false;
    bool resumed = false;
    // The flags go in as parameters because a coroutine copies those into its own frame. Captures
    // would live in the lambda, a temporary that is gone by the first resume.
    host->startRoutine([](bool* f, bool* r) -> Routine {
        co_await waitUntil([f] { return *f; });
        *r = true;
    }(&flag, &resumed));
    engine.run(5);
    EXPECT_FALSE(resumed);
    flag = true;
    engine.step();
    EXPECT_TRUE(resumed);
}

TEST_F(RoutineTest, RoutineEndsWithItsObjectAndOnDeactivationButNotOnDisable) {
    int counter = 0;
    host->startRoutine(countFrames(&counter));
    host->enabled(false);  // a disabled component keeps its routines
    engine.run(2);
    EXPECT_EQ(counter, 2);

    object->setActive(false);
    engine.run(2);
    EXPECT_EQ(counter, 2);
    EXPECT_EQ(engine.world().routineCount(), 0u);

    object->setActive(true);
    // The counter stands at 2 and is shared. Had the old routine come back with the object, the
    // next frame would add 2 and the count would end at 4, not 3.
    host->startRoutine(countFrames(&counter));
    GameObject::destroy(object);
    engine.run(3);
    EXPECT_EQ(counter, 3);  // one last resume in the frame of the destroy: the object lives until its end
    EXPECT_EQ(engine.world().routineCount(), 0u);
}

TEST_F(RoutineTest, StoppingOneRoutineLeavesOthersRunning) {
    int a = 0, b = 0;
    const RoutineId first = host->startRoutine(countFrames(&a));
    host->startRoutine(countFrames(&b));
    engine.step();
    host->stopRoutine(first);
    engine.run(2);
    // `a` counted the one frame before the stop; `b` counted that frame and the two after it.
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 3);
}

}  // namespace
}  // namespace zt
