/*
 * Advances the game clocks once per frame and publishes one Time through a global pointer, which
 * setCurrentTime() must set before current() is used.
 */
#include "platform/core/Time.h"

#include <algorithm>
#include <cassert>

namespace zt {

namespace {
Time* gTime = nullptr;
}

void setCurrentTime(Time* time) {
    gTime = time;
}

const Time& Time::current() {
    assert(gTime && "no Engine is running");
    return *gTime;
}
Time& Time::mutableCurrent() {
    assert(gTime && "no Engine is running");
    return *gTime;
}

const Time* Time::currentOrNull() {
    return gTime;
}

float Time::physicsBlend() const {
    if (!(_fixedDeltaTime > 0)) return 1.0f;
    // With 0.02 s steps, game time 1.03 and physics at 1.02 give 0.5.
    const double blend = (_time - _fixedTime) / _fixedDeltaTime;
    return static_cast<float>(std::clamp(blend, 0.0, 1.0));
}

void Time::beginFrame(double unscaledSeconds, double realSeconds) {
    // A 1 s stall counts as 0.25 s, which at time scale 2 advances game time by 0.5 s.
    const double clamped = std::min(unscaledSeconds, maximumDeltaTime);
    _unscaledDeltaTime = static_cast<float>(clamped);
    _deltaTime = static_cast<float>(clamped * _timeScale);
    _unscaledTime += clamped;
    _time += clamped * _timeScale;
    _realTime = realSeconds;
    ++_frameCount;
    ++_clockSerial;
}

}  // namespace zt
