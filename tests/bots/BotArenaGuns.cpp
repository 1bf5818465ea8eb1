/*
 * Turns the TestGun numbers into one weapon definition and creates the weapon catalogue with that
 * gun alone; the arena's constructor runs this before building the world, so the catalogue stands
 * before any bot is spawned.
 */
#include <memory>

#include "bots/BotArena.h"
#include "weapons/GunTemplates.h"
#include "weapons/WeaponsPrefabs.h"

namespace zt::test {

void BotArena::buildCatalogue(const TestGun& gun) {
    auto definition = std::make_shared<WeaponDefinition>();
    definition->weaponName = "TestRifle";
    definition->damage = gun.damage;
    definition->magazine = gun.magazine;
    definition->fireRate = gun.fireRate;
    definition->range = gun.range;
    definition->spread = gun.spread;
    definition->headShotMultiplier = gun.headShotMultiplier;
    definition->reloadDuration = gun.reloadDuration;
    WeaponsPrefabs::create({defineGunTemplate(definition)}, {}, {}, {});
}

}  // namespace zt::test
