#include "network/events/PoseInterpolator.h"

#include <algorithm>

#include "platform/core/MathUtil.h"

namespace zt {

namespace {

/// Poses kept at most: a second and a half of records, far more than the delay needs.
constexpr std::size_t kMaxHeld = 16;

Pose blend(const Pose& a, const Pose& b, float t) {
    return Pose{a.position + (b.position - a.position) * t,
                wrapDegrees(a.yaw + deltaAngle(a.yaw, b.yaw) * t)};
}

}  // namespace

void PoseInterpolator::add(double timeMs, const Pose& pose) {
    if (!_poses.empty()) {
        const Stamped& last = _poses.back();
        if (timeMs < last.timeMs) return;  // overtaken by a newer record
        if (timeMs == last.timeMs) {
            _poses.back().pose = pose;
            return;
        }
        const double gap = timeMs - last.timeMs;
        if (glm::distance(last.pose.position, pose.position) > teleportSpeed * gap / 1000.0) {
            _poses.clear();
        } else if (gap > 2.5 * _intervalMs) {
            // The owner sends nothing while it stands still: it stood there until one record before
            // this one, and only then moved.
            const Pose held = last.pose;
            _poses.push_back(Stamped{timeMs - _intervalMs, held});
        } else {
            // A gap between two records of a moving fighter: the rate its records come at now. A
            // few records follow a change of rate; one lost record moves it only a little.
            // Jitter spreads the gaps either way around the rate: they are averaged as they come.
            const double followed = std::clamp(gap, recordIntervalMs / 2, maxFollowedIntervalMs);
            _intervalMs += (followed - _intervalMs) * 0.5;
        }
    }
    _poses.push_back(Stamped{timeMs, pose});
    if (_poses.size() > kMaxHeld) _poses.pop_front();
}

void PoseInterpolator::ease(double nowMs) {
    const double wanted = delayMs + std::max(0.0, _intervalMs - recordIntervalMs);
    if (!_eased) {
        _eased = true;
        _delayMs = wanted;
    } else {
        const double step = std::max(0.0, nowMs - _easedAtMs) * delayEasing;
        _delayMs += std::clamp(wanted - _delayMs, -step, step);
    }
    _easedAtMs = nowMs;
}

std::optional<Pose> PoseInterpolator::sample(double nowMs) {
    if (_poses.empty()) return std::nullopt;
    ease(nowMs);
    const double shown = nowMs - _delayMs;
    // Poses wholly in the past of the shown moment are not needed any more (the one just before stays).
    while (_poses.size() > 2 && _poses[1].timeMs <= shown)
        _poses.pop_front();
    const Stamped& first = _poses.front();
    if (shown <= first.timeMs || _poses.size() == 1) return first.pose;
    const Stamped& second = _poses[1];
    if (shown <= second.timeMs) {
        const double t = (shown - first.timeMs) / (second.timeMs - first.timeMs);
        return blend(first.pose, second.pose, static_cast<float>(t));
    }
    // Past the newest pose: carry its last movement on, for a short while only.
    const double ahead = std::min(shown - second.timeMs, maxExtrapolationMs);
    const double t = 1.0 + ahead / (second.timeMs - first.timeMs);
    return blend(first.pose, second.pose, static_cast<float>(t));
}

}  // namespace zt
