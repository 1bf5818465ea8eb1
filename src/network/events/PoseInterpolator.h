#pragma once
// Where a copy stands between the poses its owner sends. Records arrive about ten times a second, each
// stamped with the shared clock; the copy is drawn a little in the past (`delayMs`), so that there is
// nearly always a received pose on each side of the moment shown and the body glides between them.
// The service sends a fighter that cannot matter to this member (far off, quiet) less often: the copy
// measures the interval its records come at and is drawn further back by as much as that interval
// exceeds the full rate's, easing between the two over half a second so that it never jumps. When
// the records stop, the last movement goes on for at most `maxExtrapolationMs`, then the copy stands.
// A jump faster than any fighter runs (a respawn, a record lost across a birth) is not glided: it snaps.
// A fighter standing still sends nothing new, so after a long gap the copy stays put until one record
// interval before the next pose, then moves.
#include <glm/glm.hpp>

#include <deque>
#include <optional>

namespace zt {

struct Pose {
    glm::vec3 position{0};
    float yaw = 0;  ///< degrees
};

class PoseInterpolator {
  public:
    static constexpr double delayMs = 100;
    static constexpr double maxExtrapolationMs = 200;
    /// The time between two records of a moving fighter (the service's rate).
    static constexpr double recordIntervalMs = 100;
    /// Faster than this between two records (metres per second) is a teleport, not movement.
    static constexpr float teleportSpeed = 25;
    /// The longest record interval the delay follows: a fighter's records come at least this often
    /// while it moves, even at the service's low rate.
    static constexpr double maxFollowedIntervalMs = 400;
    /// How fast the delay eases towards what the interval asks (milliseconds of delay per millisecond).
    static constexpr double delayEasing = 0.2;

    /// A pose the owner had at `timeMs` (shared clock). Older than the newest held one: dropped.
    void add(double timeMs, const Pose& pose);
    /// Forgets every held pose: the next one received is shown as it is (a birth).
    void clear() { _poses.clear(); }
    /// The pose to show at `nowMs` (shared clock); nothing until the first pose has arrived.
    std::optional<Pose> sample(double nowMs);
    std::size_t held() const { return _poses.size(); }
    /// How far in the past the copy is drawn now: delayMs at the full rate, more at a lower one.
    double delayNowMs() const { return _delayMs; }
    /// The interval this copy's records come at while its fighter moves, as measured.
    double intervalMs() const { return _intervalMs; }

  private:
    struct Stamped {
        double timeMs;
        Pose pose;
    };
    /// Eases the delay towards what the measured interval asks, for the clock having moved to `nowMs`.
    void ease(double nowMs);

    std::deque<Stamped> _poses;
    double _intervalMs = recordIntervalMs;
    double _delayMs = delayMs;
    double _easedAtMs = 0;
    bool _eased = false;
};

}  // namespace zt
