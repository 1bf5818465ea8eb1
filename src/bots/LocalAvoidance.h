#pragma once
// The navigation agents plan their paths alone and do not steer around each other, so two bodies that
// walk into each other head-on (or into one that stands still at a corner) would push along the line
// between them, where collide-and-slide has nothing to slide along, and stop for good. This picks the
// walking direction for the next moment among the planned one and directions turned away from it, by
// looking a second ahead: a direction that runs into another fighter (at that fighter's own velocity)
// or off the walkable area costs, and so does turning; ties go to the right, so two bots meeting
// head-on step apart. With nobody close the planned direction is kept exactly.
#include <glm/glm.hpp>

namespace zt {

class AIHuman;

struct LocalAvoidance {
    /// Centre distance within which another fighter is taken into account (metres).
    static constexpr float reach = 3.0f;
    /// Centre distance of two touching bodies (twice the body radius and the movers' skins).
    static constexpr float contact = 0.84f;
    /// How far ahead the paths are compared (seconds).
    static constexpr float horizon = 1.0f;

    /// `desired` (the agent's planned velocity) or a direction turned from it, at the same speed.
    static glm::vec3 steer(const AIHuman& bot, glm::vec3 desired);
};

}  // namespace zt
