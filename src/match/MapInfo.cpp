/*
 * Turns the map's groups of child objects into lists of positions, giving an empty list for a
 * missing group.
 */
#include "match/MapInfo.h"

namespace zt {

std::vector<glm::vec3> MapInfo::childPositions(const GameObject* group) {
    std::vector<glm::vec3> out;
    if (!group) return out;
    out.reserve(group->childCount());
    for (std::size_t i = 0; i < group->childCount(); ++i)
        out.push_back(group->child(i)->position());
    return out;
}

std::vector<glm::vec3> MapInfo::spawnPositions(int team) const {
    // The negative test must precede the cast, which would turn -1 into a huge index.
    if (team < 0 || team >= static_cast<int>(mapSpawnPoints.size())) return {};
    return childPositions(mapSpawnPoints[static_cast<std::size_t>(team)].get());
}

}  // namespace zt
