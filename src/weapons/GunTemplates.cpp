/*
 * Turns the catalogue file into gun templates and hands them, sorted by category, to the
 * WeaponsPrefabs object. Each entry is resolved to a definition that its template and its build
 * function share. The first failure to load or resolve is passed up before WeaponsPrefabs::create
 * is reached, so a catalogue object is never made from part of a file.
 */
#include "weapons/GunTemplates.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "weapons/Weapon.h"
#include "weapons/WeaponUIBuilder.h"
#include "weapons/WeaponUIManager.h"
#include "weapons/WeaponsPrefabs.h"

namespace zt {

void WeaponDefinition::applyTo(Weapon& w) const {
    w.weaponName = weaponName;
    w.weaponIcon = weaponIcon;
    // Assigns the whole GunStats part in one step, so a field added to GunStats reaches the gun
    // without a change here.
    static_cast<GunStats&>(w) = *this;
    w.shotSound = shotSound;
    w.startReloadSound = startReloadSound;
    w.endReloadSound = endReloadSound;
    w.animationSetFP = animationSetFP;
    w.animationSetTP = animationSetTP;
}

WeaponTemplate defineGunTemplate(std::shared_ptr<const WeaponDefinition> weapon) {
    // The build function holds its own shared pointer, keeping the definition alive for guns built
    // later.
    TemplateRef prefab = Templates::define("Gun/" + weapon->weaponName, [weapon](GameObject& gun) {
        SkinnedMeshRenderer* renderer = GunModels::build(gun, weapon->model.base);
        // A tint of exactly 1 in all four channels leaves the material's colour untouched.
        if (weapon->model.tint != glm::vec4(1))
            renderer->material().setColor("_BaseColor", weapon->model.tint);
        auto* w = gun.addComponent<Weapon>();
        weapon->applyTo(*w);
        w->weaponUIManager = buildWeaponUI(gun, *weapon);
    });
    // Moving is fine only here, after the name has been read and the build function has taken its
    // copy.
    return {prefab, std::move(weapon)};
}

Result<CatalogueTemplates> defineCatalogueTemplates(const WeaponCatalogue& catalogue) {
    CatalogueTemplates out;
    for (const WeaponEntry& entry : catalogue.entries) {
        auto resolved = catalogue.resolve(entry);
        if (!resolved) return Result<CatalogueTemplates>::failure(resolved.error());
        auto definition = std::make_shared<const WeaponDefinition>(std::move(resolved).value());
        out.categories[static_cast<std::size_t>(entry.category)].push_back(defineGunTemplate(definition));
    }
    return out;
}

Result<GameObject*> makeWeaponsPrefabs(const std::filesystem::path& file) {
    auto catalogue = WeaponCatalogue::load(file);
    if (!catalogue) return Result<GameObject*>::failure(catalogue.error());
    auto templates = defineCatalogueTemplates(catalogue.value());
    if (!templates) return Result<GameObject*>::failure(templates.error());
    const CatalogueTemplates& t = templates.value();
    // All four lists have the same type, so swapping two would still compile and put guns in the
    // wrong category.
    return Result<GameObject*>(
        WeaponsPrefabs::create(t.of(WeaponCategory::assaultRifle), t.of(WeaponCategory::sniperRifle),
                               t.of(WeaponCategory::smg), t.of(WeaponCategory::shotgun)));
}

GameObject* loadWeaponsPrefabs(const std::filesystem::path& file) {
    Result<GameObject*> made = makeWeaponsPrefabs(file);
    if (!made) {
        log::error("weapon catalogue not loaded: {}", made.error());
        return nullptr;
    }
    return made.value();
}

}  // namespace zt
