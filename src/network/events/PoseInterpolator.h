#pragma once
// Where a copy stands between the poses its owner sends. Records arrive about ten times a second, each
// stamped with the shared clock; the copy is drawn a little in the past (`delayMs`), so that there is
// nearly always a received pose on each side of the moment shown and the body glides between them. When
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

    /// A pose the owner had at `timeMs` (shared clock). Older than the newest held one: dropped.
    void add(double timeMs, const Pose& pose);
    /// Forgets every held pose: the next one received is shown as it is (a birth).
    void clear() { _poses.clear(); }
    /// The pose to show at `nowMs` (shared clock); nothing until the first pose has arrived.
    std::optional<Pose> sample(double nowMs);
    std::size_t held() const { return _poses.size(); }

  private:
    struct Stamped {
        double timeMs;
        Pose pose;
    };
    std::deque<Stamped> _poses;
};

}  // namespace zt
