#include "platform/core/Time.h"

#include <algorithm>
#include <cassert>

namespace zt {

namespace {
Time* gTime = nullptr;
}

void setCurrentTime(Time* time) { gTime = time; }

const Time& Time::current() {
    assert(gTime && "no Engine is running");
    return *gTime;
}
Time& Time::mutableCurrent() {
    assert(gTime && "no Engine is running");
    return *gTime;
}

void Time::beginFrame(double unscaledSeconds, double realSeconds) {
    const double clamped = std::min(unscaledSeconds, maximumDeltaTime);
    _unscaledDeltaTime = static_cast<float>(clamped);
    _deltaTime = static_cast<float>(clamped * _timeScale);
    _unscaledTime += clamped;
    _time += clamped * _timeScale;
    _realTime = realSeconds;
    ++_frameCount;
}

}  // namespace zt
