/*
 * Owns the clock, random source, preferences, world and subsystems, and drives them one frame at a
 * time. The constructor publishes the first three through global setters and the destructor
 * withdraws them. The run functions and the browser's animationFrame() all lead to step(), which
 * fixes the order of a frame: time, physics steps, frame tick, animation, routines, rendering,
 * destruction, scene load.
 */
#include "platform/core/Engine.h"

#include <cassert>
#include <chrono>
#include <thread>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "platform/core/Log.h"
#include "platform/core/Paths.h"

namespace zt {

void setCurrentTime(Time* time);
void setGlobalRandom(Random* random);
void setGlobalPrefs(Prefs* prefs);

namespace {
Engine* gEngine = nullptr;
using Clock = std::chrono::steady_clock;
Clock::time_point gStart = Clock::now();
double wallSeconds() {
    return std::chrono::duration<double>(Clock::now() - gStart).count();
}
// Sums of a step such as 0.02 are not exact in binary; without this tolerance a step due exactly
// now could slip to the next frame.
constexpr double kStepEpsilon = 1e-9;
}  // namespace

Engine::Engine(EngineConfig config) : _config(std::move(config)), _random(_config.seed) {
    assert(!gEngine && "only one Engine may exist at a time");
    gEngine = this;
    _time.fixedDeltaTime(_config.fixedDeltaTime);
    _time.targetFrameRate(_config.targetFrameRate);
    setCurrentTime(&_time);
    setGlobalRandom(&_random);
    if (_config.memoryPrefs)
        _prefs = std::make_unique<Prefs>();
    else
        _prefs = std::make_unique<Prefs>(_config.prefsFile.empty() ? paths::configDir() / "prefs.json"
                                                                   : _config.prefsFile);
    setGlobalPrefs(_prefs.get());
    _world = std::make_unique<World>(_time);
    // Services hear about scene changes before game code does.
    _world->sceneUnloading.connect([this](Scene&) {
        // The list is walked when the signal fires, so subsystems added after construction are
        // told too.
        for (auto& s : _subsystems)
            s->sceneUnloading();
    });
    _world->sceneLoaded.connect([this](Scene&) {
        for (auto& s : _subsystems)
            s->sceneLoaded();
    });
    _lastRealTime = wallSeconds();
}

Engine::~Engine() {
    // The world goes first, while the subsystems, preferences, random source and clock it may use
    // still exist. Preferences are saved after both are gone, so changes made during the teardown
    // are written.
    _world.reset();
    _subsystems.clear();
    if (_prefs->dirty()) _prefs->save();
    setGlobalPrefs(nullptr);
    setGlobalRandom(nullptr);
    setCurrentTime(nullptr);
    gEngine = nullptr;
}

Engine& Engine::current() {
    assert(gEngine && "no Engine is running");
    return *gEngine;
}
bool Engine::exists() {
    return gEngine != nullptr;
}

void Engine::step() {
    const double frameStart = wallSeconds();
    if (_config.headless) {
        // Headless frames advance by the configured frameTime, whatever the real speed of the
        // machine.
        _time.beginFrame(_config.frameTime, _time.unscaledTime() + _config.frameTime);
    } else {
        _time.beginFrame(frameStart - _lastRealTime, frameStart);
    }
    _lastRealTime = frameStart;

    for (auto& s : _subsystems)
        s->beginFrame();
    _world->flushStarts();

    const double fixed = _time.fixedDeltaTime();
    // Runs the fixed steps that fit into game time and leaves the rest for later: at time 0.05
    // with steps of 0.02 it runs to 0.02 and 0.04, and 0.01 waits. A step of 0 or less skips the
    // loop, which would otherwise not end.
    while (fixed > 0 && _fixedTime + fixed <= _time.time() + kStepEpsilon) {
        _fixedTime += fixed;
        _time.beginPhysicsStep(_fixedTime);
        // Repeated for each step, since the step before may have created components that must
        // start before they tick.
        _world->flushStarts();
        _world->physicsTick();
        for (auto& s : _subsystems)
            s->physicsStep(static_cast<float>(fixed));
        _time.endPhysicsStep();
    }

    _world->flushStarts();
    _world->frameTick();
    for (auto& s : _subsystems)
        s->animationPass(_time.deltaTime());
    _world->afterAnimationTick();
    _world->runRoutines();
    for (auto& s : _subsystems)
        s->render();
    _world->runEndOfFrameRoutines();
    // Destruction waits until rendering and the end-of-frame routines are done, and a pending load
    // comes after it.
    _world->processDestruction();
    _world->performPendingLoad();
    for (auto& s : _subsystems)
        s->endFrame();
    if (_prefs->dirty()) _prefs->save();

    // Sleeps only for what is left of the frame: at 60 frames a second, 5 ms of work leaves about
    // 11.7 ms.
    if (!_config.headless && !_pacedByBrowser && _time.targetFrameRate() > 0) {
        const double budget = 1.0 / _time.targetFrameRate();
        const double elapsed = wallSeconds() - frameStart;
        if (elapsed < budget) std::this_thread::sleep_for(std::chrono::duration<double>(budget - elapsed));
    }
}

void Engine::run(uint64_t frames) {
    for (uint64_t i = 0; i < frames && !_quitRequested; ++i)
        step();
}

void Engine::runFor(double seconds) {
    // Counts game time, not wall time; the tolerance prevents one extra step when the sum falls
    // just short of the end.
    const double end = _time.time() + seconds - kStepEpsilon;
    while (_time.time() < end && !_quitRequested)
        step();
}

void Engine::runUntilQuit() {
#ifdef __EMSCRIPTEN__
    if (!_config.headless) {
        // A page may not block: the browser calls back once per display refresh. Returning from here
        // would end the program, so the call never returns and the stack (the caller's engine and game)
        // stays as it is while the frames run.
        _pacedByBrowser = true;
        _nextFrameAt = wallSeconds();
        emscripten_set_main_loop_arg([](void* engine) { static_cast<Engine*>(engine)->animationFrame(); },
                                     this, 0, true);
        return;
    }
#endif
    while (!_quitRequested)
        step();
}

void Engine::animationFrame() {
#ifdef __EMSCRIPTEN__
    if (_quitRequested) {
        emscripten_cancel_main_loop();
        return;
    }
#endif
    // The display's refresh comes in steps (16.7 ms at 60 Hz), so a frame is due a little before its
    // exact time; a machine that fell more than a frame behind starts counting afresh instead of
    // rushing to catch up.
    const double now = wallSeconds();
    if (_time.targetFrameRate() > 0) {
        const double budget = 1.0 / _time.targetFrameRate();
        constexpr double kEarly = 0.004;
        if (now < _nextFrameAt - kEarly) return;
        // With a budget of 33 ms and a frame due at 100, running at 110 makes the next one due at
        // 133, so the rhythm holds; running at 150 makes it 183.
        _nextFrameAt = now - _nextFrameAt > budget ? now + budget : _nextFrameAt + budget;
    }
    step();
}

}  // namespace zt
