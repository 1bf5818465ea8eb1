// The physics half of the gun tests' arena (see ArenaHooks in WeaponTestWorld.h).
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/PhysicsWorld.h"
#include "support/SmallArena.h"
#include "weapons/ArenaHooks.h"

namespace zt::test {

namespace {

const bool registered = [] {
    ArenaHooks& hooks = arenaHooks();
    hooks.physicsWorld = [](Engine& engine) { engine.addSubsystem<PhysicsWorld>(); };
    hooks.capsule = [](GameObject& o, float radius, float height) { addCapsule(o, radius, height); };
    hooks.box = [](GameObject& o, glm::vec3 size) { o.addComponent<BoxCollider>(size); };
    return true;
}();

}  // namespace
}  // namespace zt::test
