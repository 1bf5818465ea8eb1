// The rendering side of the match test world (see MatchTestWorld.h for why it is apart).
#include "match/MatchTestWorld.h"
#include "platform/render/MeshRenderer.h"

namespace zt::test {

void addFighterLooks(GameObject& root, Character& character) {
    root.addComponent<MeshRenderer>()->sharedMaterial(makeLitMaterial("Body"));
    GameObject* checker = GameObject::create("Checker", &root);
    checker->localPosition({0, 2.2f, 0});
    checker->addComponent<MeshRenderer>()->sharedMaterial(makeLitMaterial("Checker"));
    character.checker = checker;
}

}  // namespace zt::test
