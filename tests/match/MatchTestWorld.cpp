// The match test world's physics and rendering parts.
#include "match/MatchTestWorld.h"

#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/MeshRenderer.h"

namespace zt::test {

PhysicsWorld* addPhysics(Engine& engine) {
    return &engine.addSubsystem<PhysicsWorld>();
}

void addFighterBody(GameObject& root) {
    root.addComponent<CapsuleCollider>(0.4f, 1.8f)->center({0, 0.9f, 0});
}

void addFighterLooks(GameObject& root, Character& character) {
    root.addComponent<MeshRenderer>()->sharedMaterial(makeLitMaterial("Body"));
    GameObject* checker = GameObject::create("Checker", &root);
    checker->localPosition({0, 2.2f, 0});
    checker->addComponent<MeshRenderer>()->sharedMaterial(makeLitMaterial("Checker"));
    character.checker = checker;
}

void addFloor() {
    GameObject* floor = GameObject::create("Floor");
    floor->position({0, -0.5f, 0});
    floor->addComponent<BoxCollider>(glm::vec3(80, 1, 80));
}

}  // namespace zt::test
