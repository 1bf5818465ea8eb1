#pragma once
// The engine: owns time, the random source, the preferences store, the platform services and the World,
// and runs the frame loop. Everything happens on one thread. One frame, in order:
//
//   1. Time advances (headless: by the fixed frame time; otherwise by the real elapsed time, at most
//      Time::maximumDeltaTime), then services' beginFrame (input, network delivery).
//   2. Pending onStart calls.
//   3. Fixed steps while the physics clock is behind game time (0.02 s each): components' onPhysicsStep,
//      then services' physicsStep (the physics simulation). Afterwards the physics clock is at most one
//      step behind game time; Time::physicsBlend() says how far.
//   4. Components' onFrame.
//   5. Services' animationPass (animators advance and apply poses).
//   6. Components' onAfterAnimation.
//   7. Routines that are due (next frame, timed waits, conditions).
//   8. Services' render (draw, audio mix). What the steps moved is drawn between its poses before and
//      after the last step, Time::physicsBlend() of the way (GameObject::drawnToWorld); what moved
//      outside the steps is drawn where it is. Game code always reads the real poses.
//   9. End-of-frame routines.
//  10. Deferred destruction (onDisable, onDestroy, then the objects go).
//  11. A requested scene load: the old scene's objects are destroyed, the new one is built, then the
//      load notification fires.
//  12. Services' endFrame; preferences changed this frame are written; the frame cap sleeps.
//
// Within each list, components run in creation order.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/core/Prefs.h"
#include "platform/core/Random.h"
#include "platform/core/Subsystem.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"

namespace zt {

struct EngineConfig {
    /// Headless: a virtual clock advancing `frameTime` per frame, as fast as the machine allows, with no
    /// frame cap. Otherwise the real clock, capped at Time::targetFrameRate.
    bool headless = true;
    /// Game time one headless frame advances, in seconds; above 0 (unused with the real clock).
    double frameTime = 1.0 / 30.0;
    /// Game time of one physics step, in seconds; above 0.
    float fixedDeltaTime = 0.02f;
    /// Frame cap with the real clock, in frames per second; 0 or below: no cap.
    int targetFrameRate = 30;
    uint64_t seed = 1;
    /// Preferences file; empty: <configDir>/prefs.json. Use `memoryPrefs` for tests that must not write.
    std::filesystem::path prefsFile;
    bool memoryPrefs = false;
};

class Engine {
  public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& current();
    static bool exists();

    const EngineConfig& config() const { return _config; }
    Time& time() { return _time; }
    Random& random() { return _random; }
    Prefs& prefs() { return *_prefs; }
    World& world() { return *_world; }

    /// Adds a platform service. Services run in the order they were added.
    template <typename S, typename... Args>
    S& addSubsystem(Args&&... args) {
        auto owned = std::make_unique<S>(std::forward<Args>(args)...);
        S& ref = *owned;
        _subsystems.push_back(std::move(owned));
        return ref;
    }
    template <typename S>
    S* subsystem() const {
        for (const auto& s : _subsystems)
            if (auto* found = dynamic_cast<S*>(s.get())) return found;
        return nullptr;
    }

    /// Runs one frame.
    void step();
    /// Runs `frames` frames (stops early on quit).
    void run(uint64_t frames);
    /// Runs until `seconds` of game time have passed (or quit).
    void runFor(double seconds);
    /// Runs until quit() is called. In the browser the page's animation frames drive the loop instead:
    /// this returns to the browser at once and frames run, capped as here, until quit().
    void runUntilQuit();

    void quit() { _quitRequested = true; }
    bool quitRequested() const { return _quitRequested; }

  private:
    void animationFrame();
    EngineConfig _config;
    Time _time;
    Random _random;
    std::unique_ptr<Prefs> _prefs;
    std::vector<std::unique_ptr<Subsystem>> _subsystems;  // outlive the World: components unregister
    std::unique_ptr<World> _world;
    double _fixedTime = 0;
    double _lastRealTime = 0;
    bool _quitRequested = false;
    bool _pacedByBrowser = false;  // the browser calls step(): no sleeping in it
    double _nextFrameAt = 0;       // wall time at which the browser's next frame is due
};

}  // namespace zt
