#pragma once
// The physics pieces of the gun tests' arena (the world, colliders) are made in WeaponArena.cpp, from the
// shared arena pieces (support/SmallArena.h). Programs without that file (the third-person body tests)
// get the same fighters and arena without physics.
#include <glm/glm.hpp>

namespace zt {
class Engine;
class GameObject;
}  // namespace zt

namespace zt::test {

struct ArenaHooks {
    void (*physicsWorld)(Engine&) = nullptr;
    /// A fighter's capsule, feet at the object's origin.
    void (*capsule)(GameObject&, float radius, float height) = nullptr;
    void (*box)(GameObject&, glm::vec3 size) = nullptr;
};

inline ArenaHooks& arenaHooks() {
    static ArenaHooks hooks;
    return hooks;
}

}  // namespace zt::test
