#pragma once
// The map scene's directory of named places: the waypoint sets the roaming bots walk between, each
// team's spawn points and the overview camera. One per map scene; look it up when needed
// (World::findObjectOfType<MapInfo>()), it is not a singleton.
#include <glm/glm.hpp>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace zt {

class MapInfo : public Component {
  public:
    /// Its children are the main waypoints. The roaming state never draws child 0.
    Handle<GameObject> mainWP;
    /// Its children are the rare waypoints (child 0 is never drawn either).
    Handle<GameObject> rareWP;
    /// Indexed by team number; the children of entry t are team t's spawn points.
    std::vector<Handle<GameObject>> mapSpawnPoints;
    /// The overview camera's object, switched off once the local player exists.
    Handle<GameObject> mapCamera;

    /// The positions of team `team`'s spawn points in child order; empty for an unknown team.
    std::vector<glm::vec3> spawnPositions(int team) const;
    /// The positions of a waypoint set's children in child order.
    static std::vector<glm::vec3> childPositions(const GameObject* group);
};

}  // namespace zt
