// The physics side of the match test world (see MatchTestWorld.h for why it is apart).
#include "match/MatchTestWorld.h"

#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsWorld.h"

namespace zt::test {

PhysicsWorld* addPhysics(Engine& engine) {
    return &engine.addSubsystem<PhysicsWorld>();
}

void addFighterBody(GameObject& root) {
    root.addComponent<CapsuleCollider>(0.4f, 1.8f)->center({0, 0.9f, 0});
}

void addFloor() {
    GameObject* floor = GameObject::create("Floor");
    floor->position({0, -0.5f, 0});
    floor->addComponent<BoxCollider>(glm::vec3(80, 1, 80));
}

}  // namespace zt::test
