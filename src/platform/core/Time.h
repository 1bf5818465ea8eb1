#pragma once
// Game time as the engine loop advances it. Game code reads time only from here, never from the wall
// clock, so a headless run is a pure function of its seed and inputs.
#include <cstdint>

namespace zt {

class Time {
  public:
    /// The Time of the running Engine.
    static const Time& current();
    static Time& mutableCurrent();
    /// The Time of the running Engine, or null when none runs.
    static const Time* currentOrNull();

    /// Seconds of scaled game time in this frame; inside a physics step, the fixed step.
    float deltaTime() const { return _inPhysicsStep ? fixedDeltaTime() : _deltaTime; }
    float unscaledDeltaTime() const { return _unscaledDeltaTime; }
    /// Scaled duration of one physics step (0.02 s of game time).
    float fixedDeltaTime() const { return _fixedDeltaTime; }
    void fixedDeltaTime(float value) { _fixedDeltaTime = value; }
    /// Scaled game seconds since start-up (at the start of this frame, or of this physics step).
    double time() const { return _inPhysicsStep ? _fixedTime : _time; }
    double unscaledTime() const { return _unscaledTime; }
    /// Real seconds since start-up; in headless mode the virtual clock.
    double realtimeSinceStartup() const { return _realTime; }
    float timeScale() const { return _timeScale; }
    void timeScale(float value) { _timeScale = value < 0 ? 0 : value; }
    uint64_t frameCount() const { return _frameCount; }
    /// Frames per second the loop caps itself at (<= 0: uncapped). The game uses 30.
    int targetFrameRate() const { return _targetFrameRate; }
    void targetFrameRate(int value) { _targetFrameRate = value; }
    bool inPhysicsStep() const { return _inPhysicsStep; }

    /// Game time the physics has reached: the end of the last physics step (at most `time()`).
    double physicsTime() const { return _fixedTime; }
    /// Physics steps run since start-up; inside a step, counting that step.
    uint64_t physicsStepCount() const { return _physicsStepCount; }
    /// How far game time has run past the last physics step, in steps: from 0 up to 1.
    /// Bodies the steps move are drawn this far between their poses before and after the last step.
    float physicsBlend() const;
    /// Grows at every frame and every physics step: a pose drawn under an older value is out of date.
    uint64_t clockSerial() const { return _clockSerial; }

    /// Advances the clocks by one frame of `unscaledSeconds` (called by the Engine).
    void beginFrame(double unscaledSeconds, double realSeconds);
    void beginPhysicsStep(double fixedTime) {
        _inPhysicsStep = true;
        _fixedTime = fixedTime;
        ++_physicsStepCount;
        ++_clockSerial;
    }
    void endPhysicsStep() { _inPhysicsStep = false; }

    /// Longest frame the game clock accepts; a longer stall is clamped so physics does not spiral.
    static constexpr double maximumDeltaTime = 0.25;

  private:
    float _deltaTime = 0;
    float _unscaledDeltaTime = 0;
    float _fixedDeltaTime = 0.02f;
    double _time = 0;
    double _fixedTime = 0;
    double _unscaledTime = 0;
    double _realTime = 0;
    float _timeScale = 1;
    uint64_t _frameCount = 0;
    uint64_t _physicsStepCount = 0;
    uint64_t _clockSerial = 1;
    int _targetFrameRate = 30;
    bool _inPhysicsStep = false;
};

}  // namespace zt
