#pragma once
// Easing curves: f(0) = 0 and f(1) = 1; "in" curves start slowly, "out" curves end slowly, "inOut" do
// both. Back overshoots slightly, elastic springs past the end, bounce bounces into it.
#include <cstdint>

namespace zt {

enum class Ease : uint8_t {
    linear,
    inQuad,
    outQuad,
    inOutQuad,
    inCubic,
    outCubic,
    inOutCubic,
    inQuart,
    outQuart,
    inOutQuart,
    inQuint,
    outQuint,
    inOutQuint,
    inSine,
    outSine,
    inOutSine,
    inExpo,
    outExpo,
    inOutExpo,
    inCirc,
    outCirc,
    inOutCirc,
    inBack,
    outBack,
    inOutBack,
    inElastic,
    outElastic,
    inOutElastic,
    inBounce,
    outBounce,
    inOutBounce,
};

/// The curve's value at `t` (clamped to 0..1).
float ease(Ease curve, float t);

}  // namespace zt
