/*
 * Registers the lobby under build index 0 and the two maps under 1 and 2; their builders share one
 * copy of the options instead of referring to the caller's object.
 */
#include <memory>

#include "app/GameScenes.h"
#include "app/LobbyScene.h"
#include "platform/core/World.h"

namespace zt::app {

void registerGameScenes(World& world, const GameSceneOptions& options) {
    auto shared = std::make_shared<const GameSceneOptions>(options);
    world.registerScene(0, "lobby", [shared](Scene& scene) { buildLobby(scene, *shared); });
    world.registerScene(1, "arena1", [shared](Scene& scene) { buildMap(1, scene, *shared); });
    world.registerScene(2, "arena2", [shared](Scene& scene) { buildMap(2, scene, *shared); });
}

}  // namespace zt::app
