// The physics side of the player test world (see PlayerTestWorld.h for why it is a file of its own).
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterMover.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

namespace zt::test {

void addPhysicsWorld(Engine& engine) {
    engine.addSubsystem<PhysicsWorld>();
}

GameObject* addBox(glm::vec3 centre, glm::vec3 size) {
    GameObject* box = GameObject::create("Box");
    box->position(centre);
    box->addComponent<BoxCollider>(size);
    return box;
}

GameObject* addCrate(glm::vec3 centre, glm::vec3 size, float mass) {
    GameObject* crate = addBox(centre, size);
    crate->name("Crate");
    crate->addComponent<RigidBody>(mass);
    return crate;
}

void addCapsule(GameObject& root) {
    auto* mover = root.addComponent<CharacterMover>(0.4f, 1.8f);
    mover->center({0, 0.9f, 0});
}

bool grounded(const Component& onFighter) {
    const CharacterMover* mover = onFighter.getComponent<CharacterMover>();
    return mover && mover->isGrounded();
}

}  // namespace zt::test
