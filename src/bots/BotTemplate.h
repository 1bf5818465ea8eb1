#pragma once
// The bot's object template: the fighter body, a capsule character mover, a navigation agent that only
// plans, health, the networked view with its state stream, an audio source for the gun, the gun set,
// the bot component with its tuning, the third-person animation driver and the floating label. The
// match spawns bots from it through VariousPrefabs::characterAIprefab.
#include <glm/glm.hpp>

#include "bots/BotTuning.h"
#include "platform/core/Templates.h"

namespace zt {

class GameObject;

/// The body's measures, shared by the mover, the agent and the aim points.
struct BotBodySize {
    static constexpr float radius = 0.4f;  ///< as the navigation mesh is built for
    static constexpr float height = 1.85f;
    static constexpr float walkSpeed = 3.5f;  ///< the agent's full speed, metres per second
    /// Aim points in the bot's own space, head first (the head point decides head shots).
    static constexpr glm::vec3 aimPoints[3] = {{0, 1.64f, 0}, {0, 1.3f, 0}, {0, 0.95f, 0}};
};

/// Fills a freshly made root with the whole bot.
void buildBot(GameObject& root, const BotTuning& tuning);

/// Defines (or redefines) the template "Bot" with these tuning values.
TemplateRef defineBotTemplate(const BotTuning& tuning = BotTuning::standard());

}  // namespace zt
