#pragma once
// The physics pieces of the gun tests' arena (the world, colliders) are made in WeaponArena.cpp, which
// sees the physics headers only: a file cannot include the physics and the render headers together yet.
// Programs without that file get the same fighters and arena without colliders.
#include <glm/glm.hpp>

namespace zt {
class Engine;
class GameObject;
}  // namespace zt

namespace zt::test {

struct ArenaHooks {
    void (*physicsWorld)(Engine&) = nullptr;
    void (*capsule)(GameObject&, float radius, float height, glm::vec3 center) = nullptr;
    void (*box)(GameObject&, glm::vec3 size) = nullptr;
};

inline ArenaHooks& arenaHooks() {
    static ArenaHooks hooks;
    return hooks;
}

}  // namespace zt::test
