#include "app/SimSetup.h"

#include <stdexcept>

#include "app/LobbyScene.h"
#include "platform/core/GameObject.h"
#include "player/PlayerAutopilot.h"
#include "player/PlayerTemplate.h"

namespace zt::app {

SimConfig simConfigFromArgs(const Args& args) {
    SimConfig config;
    config.map = static_cast<int>(args.getInt("map", 1));
    if (config.map != 1 && config.map != 2) throw std::invalid_argument("--map must be 1 or 2");
    const long long seed = args.getInt("seed", 1);
    if (seed < 0) throw std::invalid_argument("--seed must not be negative");
    config.seed = static_cast<uint64_t>(seed);
    config.literalPerception = args.has("literal-perception");
    if (auto tuning = args.get("tuning")) config.tuningFile = *tuning;
    if (!args.has("bots-only")) {
        config.playerPrefab = definePlayerTemplate();
        // The game's own touch layout, so the autopilot's fingers land on the controls a person uses.
        config.extraMapContent = [](Scene&) {
            buildTouchControls();
            GameObject::create("Autopilot")->addComponent<PlayerAutopilot>();
        };
    }
    return config;
}

}  // namespace zt::app
