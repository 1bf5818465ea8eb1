#include "weapons/WeaponsManager.h"

#include <algorithm>

#include "match/Character.h"
#include "platform/anim/Animator.h"
#include "platform/core/World.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "weapons/Weapon.h"
#include "weapons/WeaponPickSender.h"
#include "weapons/WeaponsPrefabs.h"

namespace zt {

void WeaponsManager::onCreate() {
    initializeAllWeapon();
}

// Slots count from the end: with two bind poses "Gun" goes to slot 0 and "Mag" to slot 1, with
// four to slots 2 and 3. A mesh with a single slot gets only "Mag".
void WeaponsManager::rebindToRig(SkinnedMeshRenderer& gun, const SkinnedMeshRenderer& rig) {
    // A gun template's renderer may not carry bones yet: its mesh's bind poses say how many it has.
    std::size_t count = gun.bones().size();
    if (gun.mesh()) count = std::max(count, gun.mesh()->bindposes.size());
    std::vector<Handle<GameObject>> bones(count);
    for (const Handle<GameObject>& bone : rig.bones()) {
        const GameObject* b = bone.get();
        if (!b) continue;
        if (b->name() == "Gun" && count >= 2) bones[count - 2] = bone;
        if (b->name() == "Mag" && count >= 1) bones[count - 1] = bone;
    }
    gun.bones(std::move(bones));
    gun.rootBone(rig.rootBone());
}

// Without the Weapon check, a gun built earlier could be taken for the fighter's own body.
SkinnedMeshRenderer* WeaponsManager::characterRig() const {
    // Inactive parts count too: while the fighter goes live its children may not be active yet.
    for (SkinnedMeshRenderer* r : gameObject()->getComponentsInChildren<SkinnedMeshRenderer>(true))
        if (!r->gameObject()->getComponentInParent<Weapon>()) return r;
    return nullptr;
}

void WeaponsManager::buildWeapon(const WeaponTemplate& prefab) {
    GameObject* parent = weaponBone.get() ? weaponBone.get() : gameObject();
    GameObject* gun = prefab.prefab.instantiate(parent);
    if (!gun) return;
    gun->layer(gameObject()->layer());
    if (auto* mesh = gun->getComponent<SkinnedMeshRenderer>())
        if (SkinnedMeshRenderer* rig = characterRig()) rebindToRig(*mesh, *rig);
    if (auto* weapon = gun->getComponent<Weapon>()) {
        weapon->animTP = animTP;
        weapon->noUI = noUI;
    }
    weapons.emplace_back(gun);
    gun->setActive(false);
    if (auto* character = getComponent<Character>();
        character && character->type == CharacterType::fakeCharacter)
        for (MeshRenderer* r : gun->getComponentsInChildren<MeshRenderer>(true))
            r->material().setFloat("_ClipIntensity", 0);
    if (!animTP) showInOwnView(*gun);
}

void WeaponsManager::showInOwnView(GameObject& model) {
    // The team outline and the birth's dissolve tell others about a fighter; on the gun in one's own hands,
    // a hand's breadth from the eye, the outline is a thick coloured rim and the dissolve a moiré.
    for (MeshRenderer* r : model.getComponentsInChildren<MeshRenderer>(true)) {
        r->material().setFloat("_OutlineWidth", 0);
        r->material().setFloat("_ClipIntensity", 0);
    }
}

void WeaponsManager::initializeAllWeapon() {
    weapons.clear();
    for (const WeaponTemplate& prefab : weaponsPrefabs)
        buildWeapon(prefab);
    selectWeapon(0);
}

void WeaponsManager::initializeWeapon(const WeaponTemplate& prefab) {
    for (auto it = weapons.rbegin(); it != weapons.rend(); ++it)
        if (GameObject* gun = it->get()) {
            // Destruction waits for the end of the frame; an old gun must not fire or reload until then.
            gun->setActive(false);
            GameObject::destroy(gun);
        }
    weapons.clear();
    buildWeapon(prefab);

    // The gun is fitted either way. It goes unannounced when the scene has no sender, or when the
    // catalogue is missing or does not list it, since then there is no number to send.
    auto* character = getComponent<Character>();
    auto* sender = World::findObjectOfType<WeaponPickSender>();
    if (character && sender &&
        (character->type == CharacterType::player || character->type == CharacterType::humanAI))
        if (WeaponsPrefabs* catalogue = WeaponsPrefabs::instance.get())
            if (const int n = catalogue->indexOf(prefab); n >= 0)
                sender->sendInitializeWeapon(n, character->id);
    selectWeapon(0);
}

void WeaponsManager::selectWeapon(int i) {
    // Checked before anything is switched off, so a bad index leaves the present gun in hand.
    if (i < 0 || static_cast<std::size_t>(i) >= weapons.size()) return;
    // All guns go off before the chosen one goes on, so two are not active together. Choosing the
    // current gun again therefore switches it off and on.
    for (const auto& gun : weapons)
        if (GameObject* g = gun.get()) g->setActive(false);
    GameObject* selected = weapons[static_cast<std::size_t>(i)].get();
    if (!selected) return;
    selected->setActive(true);
    Weapon* weapon = selected->getComponent<Weapon>();
    currentWeapon = weapon;
    if (Animator* animator = anim.get(); animator && weapon)
        animator->animationSet(weapon->animTP ? weapon->animationSetTP : weapon->animationSetFP);
}

void WeaponsManager::reinitAmmos() {
    for (const auto& gun : weapons)
        if (GameObject* g = gun.get())
            if (auto* weapon = g->getComponent<Weapon>()) weapon->currentAmmo(weapon->magazine);
}

}  // namespace zt
