#pragma once
// From the catalogue file to gun templates and the live catalogue component. A gun template builds:
// the gun's skinned mesh (two bone slots, bound to the wielder's rig when the gun is given out), a
// "Muzzle" child with the muzzle-flash emitter, the Weapon with the catalogue values, and its widgets.
#include <array>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/core/Result.h"
#include "weapons/WeaponCatalogue.h"
#include "weapons/WeaponDefinition.h"

namespace zt {

class GameObject;

/// Defines the template "Gun/<weaponName>" for one gun.
WeaponTemplate defineGunTemplate(std::shared_ptr<const WeaponDefinition> weapon);

/// Every gun of a catalogue resolved and defined, by category (catalogue order within each).
struct CatalogueTemplates {
    std::array<std::vector<WeaponTemplate>, weaponCategoryCount> categories;
    const std::vector<WeaponTemplate>& of(WeaponCategory c) const {
        return categories[static_cast<std::size_t>(c)];
    }
};
Result<CatalogueTemplates> defineCatalogueTemplates(const WeaponCatalogue& catalogue);

/// Reads the catalogue file and makes the global catalogue object from it. A bad file leaves no
/// catalogue: one error line says what was wrong, and the result is null.
GameObject* loadWeaponsPrefabs(const std::filesystem::path& file = WeaponCatalogue::defaultFile());
/// The same, with what was wrong as the failure (for a message on the screen) instead of the log line.
Result<GameObject*> makeWeaponsPrefabs(const std::filesystem::path& file = WeaponCatalogue::defaultFile());

}  // namespace zt
