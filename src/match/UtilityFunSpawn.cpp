// UtilityFun::randomSpawn. The canvas helpers of UtilityFun live in UtilityFunCanvas.cpp.
#include "match/UtilityFun.h"

#include "platform/core/Log.h"
#include "platform/core/MathUtil.h"
#include "platform/core/Random.h"
#include "platform/physics/Physics.h"

namespace zt {

glm::vec3 UtilityFun::randomSpawn(const std::vector<glm::vec3>& spawnPoints, float radius, float height) {
    glm::vec3 candidate(0);
    if (spawnPoints.empty()) {
        log::warn("randomSpawn: no spawn points; using the world origin");
        return candidate;
    }
    const int n = static_cast<int>(spawnPoints.size());
    int attempts = -1;
    while (candidate == glm::vec3(0)) {
        const glm::vec3 p = spawnPoints[static_cast<std::size_t>(Random::global().range(0, n))];
        // A capsule standing on the point: end spheres at radius and at height - radius above it,
        // tested against every collider on every layer, triggers included.
        const glm::vec3 bottom = p + kUp * radius;
        const glm::vec3 top = p + kUp * height - kUp * radius;
        if (!Physics::checkCapsule(bottom, top, radius, layers::everything, QueryTriggers::collide))
            candidate = p;
        if (++attempts >= 2 * n) break;
    }
    return candidate;
}

}  // namespace zt
