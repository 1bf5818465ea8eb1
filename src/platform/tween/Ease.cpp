/*
 * Maps a progress value to an eased one with a closed formula per curve, keeping no state between
 * calls. The input is clamped first, then a switch picks the formula; the bounce curves all reuse
 * outBounce, mirrored or scaled. The two-part curves split at t = 0.5, where both halves give 0.5.
 */
#include "platform/tween/Ease.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zt {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kBack = 1.70158f;
// The in-out form halves the curve's height, which would also halve its overshoot. The larger
// factor makes up for that, keeping it near 0.1, as in inBack and outBack.
constexpr float kBackInOut = kBack * 1.525f;

// Four parabolas that meet at 1. Since n = d * d, the first reaches 1 at t = 1 / 2.75. The second
// has its low point 0.75 at 1.5 / 2.75 and is back at 0.75 + 0.25 = 1 at 2 / 2.75; the later dips
// are shallower.
float outBounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1.0f / d) return n * t * t;
    if (t < 2.0f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

}  // namespace

float ease(Ease curve, float t) {
    // Beyond keeping the ends fixed, this protects the circular curves, whose square roots would
    // get a negative argument for t above 1.
    t = std::clamp(t, 0.0f, 1.0f);
    switch (curve) {
        case Ease::linear:
            return t;
        case Ease::inQuad:
            return t * t;
        case Ease::outQuad:
            return 1 - (1 - t) * (1 - t);
        case Ease::inOutQuad:
            return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2;
        case Ease::inCubic:
            return t * t * t;
        case Ease::outCubic:
            return 1 - std::pow(1 - t, 3.0f);
        case Ease::inOutCubic:
            return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2;
        case Ease::inQuart:
            return t * t * t * t;
        case Ease::outQuart:
            return 1 - std::pow(1 - t, 4.0f);
        case Ease::inOutQuart:
            return t < 0.5f ? 8 * t * t * t * t : 1 - std::pow(-2 * t + 2, 4.0f) / 2;
        case Ease::inQuint:
            return t * t * t * t * t;
        case Ease::outQuint:
            return 1 - std::pow(1 - t, 5.0f);
        case Ease::inOutQuint:
            return t < 0.5f ? 16 * t * t * t * t * t : 1 - std::pow(-2 * t + 2, 5.0f) / 2;
        case Ease::inSine:
            return 1 - std::cos(t * kPi / 2);
        case Ease::outSine:
            return std::sin(t * kPi / 2);
        case Ease::inOutSine:
            return -(std::cos(kPi * t) - 1) / 2;
        case Ease::inExpo:
            // The power alone gives 2^-10, about 0.001, at t = 0, so the exact end value is
            // returned separately. outExpo has the same gap at t = 1.
            return t == 0 ? 0 : std::pow(2.0f, 10 * t - 10);
        case Ease::outExpo:
            return t == 1 ? 1 : 1 - std::pow(2.0f, -10 * t);
        case Ease::inOutExpo:
            if (t == 0 || t == 1) return t;
            return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2 : (2 - std::pow(2.0f, -20 * t + 10)) / 2;
        case Ease::inCirc:
            return 1 - std::sqrt(1 - t * t);
        case Ease::outCirc:
            return std::sqrt(1 - (t - 1) * (t - 1));
        case Ease::inOutCirc:
            return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2
                            : (std::sqrt(1 - std::pow(-2 * t + 2, 2.0f)) + 1) / 2;
        case Ease::inBack:
            // Goes below zero before rising, to about -0.1 near t = 0.42, so callers must accept
            // results outside 0..1.
            return (kBack + 1) * t * t * t - kBack * t * t;
        case Ease::outBack:
            return 1 + (kBack + 1) * std::pow(t - 1, 3.0f) + kBack * std::pow(t - 1, 2.0f);
        case Ease::inOutBack:
            return t < 0.5f
                       ? (std::pow(2 * t, 2.0f) * ((kBackInOut + 1) * 2 * t - kBackInOut)) / 2
                       : (std::pow(2 * t - 2, 2.0f) * ((kBackInOut + 1) * (t * 2 - 2) + kBackInOut) + 2) / 2;
        case Ease::inElastic:
            // The formula leaves an error of about 0.0005 at t = 0, hence the exact ends.
            if (t == 0 || t == 1) return t;
            return -std::pow(2.0f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * (2 * kPi / 3));
        case Ease::outElastic:
            if (t == 0 || t == 1) return t;
            return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * (2 * kPi / 3)) + 1;
        case Ease::inOutElastic: {
            if (t == 0 || t == 1) return t;
            const float c = 2 * kPi / 4.5f;
            // At t = 0.5 the sine's argument is -1.125 * c = -pi / 2, so both halves give 0.5 and
            // join without a jump.
            return t < 0.5f ? -(std::pow(2.0f, 20 * t - 10) * std::sin((20 * t - 11.125f) * c)) / 2
                            : (std::pow(2.0f, -20 * t + 10) * std::sin((20 * t - 11.125f) * c)) / 2 + 1;
        }
        case Ease::inBounce:
            return 1 - outBounce(1 - t);
        case Ease::outBounce:
            return outBounce(t);
        case Ease::inOutBounce:
            return t < 0.5f ? (1 - outBounce(1 - 2 * t)) / 2 : (1 + outBounce(2 * t - 1)) / 2;
    }
    // Reached only by a value outside the enum, which then acts as linear.
    return t;
}

}  // namespace zt
