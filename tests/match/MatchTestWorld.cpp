// The match test world's physics and rendering parts.
#include "match/MatchTestWorld.h"

#include "platform/physics/PhysicsWorld.h"
#include "platform/render/MeshRenderer.h"
#include "support/SmallArena.h"

namespace zt::test {

// Supplies the world's physics service, fighter bodies, looks and floor, which MatchTestWorld
// calls while it is built and loaded.
PhysicsWorld* addPhysics(Engine& engine) {
    return &engine.addSubsystem<PhysicsWorld>();
}

void addFighterBody(GameObject& root) {
    addCapsule(root);
}

void addFighterLooks(GameObject& root, Character& character) {
    root.addComponent<MeshRenderer>()->sharedMaterial(makeLitMaterial("Body"));
    GameObject* checker = GameObject::create("Checker", &root);
    checker->localPosition({0, 2.2f, 0});
    checker->addComponent<MeshRenderer>()->sharedMaterial(makeLitMaterial("Checker"));
    // The match shows and hides this marker through the character.
    character.checker = checker;
}

void addFloor() {
    // Picks the two-argument overload, so this doesn't call itself.
    addFloor(80, 80);
}

}  // namespace zt::test
