// The physics side of the state-stream tests (see PlayerOnlineSyncTest.cpp).
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/CharacterMover.h"
#include "platform/physics/PhysicsWorld.h"

namespace zt::test {

// Gives the state-stream tests a physics world, a capsule on a fighter's root and a way to ask
// whether that capsule is switched on.
void addSyncPhysics(Engine& engine) {
    engine.addSubsystem<PhysicsWorld>();
}

void addSyncCapsule(GameObject& root) {
    auto* mover = root.addComponent<CharacterMover>(0.4f, 1.8f);
    // Half the 1.8 m height, so the capsule's bottom is level with the root's origin.
    mover->center({0, 0.9f, 0});
}

// A fighter without a mover reads as false, just like one whose mover is disabled.
bool capsuleEnabled(const Component& onFighter) {
    const CharacterMover* mover = onFighter.getComponent<CharacterMover>();
    return mover && mover->enabled();
}

}  // namespace zt::test
