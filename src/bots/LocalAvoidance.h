#pragma once
// The navigation agents plan their paths alone and do not steer around each other, so two bodies that
// walk into each other head-on (or into one that stands in a doorway) would push along the line between
// them, where collide-and-slide has nothing to slide along, and stop for good. This turns a bot's planned
// walking direction aside for the fighters close in front of it: each one is passed on its left (the bot
// keeps right, so two bots meeting head-on step apart), and the closer it is the harder the bot turns.
// Far from everybody the planned direction is left exactly as it is.
#include <glm/glm.hpp>

namespace zt {

class AIHuman;

struct LocalAvoidance {
    /// Centre distance from which a fighter ahead starts to turn the bot (metres).
    static constexpr float reach = 1.8f;
    /// Centre distance of two touching bodies (twice the body radius and the movers' skins).
    static constexpr float contact = 0.84f;

    /// `desired` (the agent's planned velocity) turned aside for the living fighters close ahead of
    /// `bot`; same length. A zero velocity stays zero.
    static glm::vec3 steer(const AIHuman& bot, glm::vec3 desired);
};

}  // namespace zt
