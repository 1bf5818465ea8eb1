// The bot's gun: drawn once from the catalogue, refilled at every birth.
#include "bots/AIHuman.h"
#include "network/bodies/ThirdPersonManager.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "weapons/Weapon.h"
#include "weapons/WeaponsManager.h"
#include "weapons/WeaponsPrefabs.h"

namespace zt {

// Looked up through the body's gun set on every call, with no copy kept, so a missing body, gun
// set or current gun gives null.
Weapon* AIHuman::weapon() const {
    if (!tpsManager) return nullptr;
    WeaponsManager* weapons = tpsManager->weaponsManager.get();
    return weapons ? weapons->currentWeapon.get() : nullptr;
}

// The 0 without a gun also makes the attack distance 0, so Chase's strict comparison cannot
// succeed and the bot does not go back to Attack.
float AIHuman::weaponRange() const {
    const Weapon* w = weapon();
    return w ? w->range : 0.0f;
}

// Uses tpsManager without a test: onStart calls this only once onCreate has found the bot
// complete.
void AIHuman::armWithRandomGun() {
    WeaponsPrefabs* catalogue = WeaponsPrefabs::instance.get();
    WeaponsManager* weapons = tpsManager->weaponsManager.get();
    if (!catalogue || !weapons || catalogue->allWeapons.empty()) {
        log::error("bot {}: no weapon catalogue to arm it from", nickname());
        return;
    }
    // The empty catalogue has already returned, so n is at least 1.
    const int n = static_cast<int>(catalogue->allWeapons.size());
    weapons->initializeWeapon(catalogue->allWeapons[static_cast<std::size_t>(Random::global().range(0, n))]);
}

void AIHuman::refillMagazines() {
    if (WeaponsManager* weapons = tpsManager->weaponsManager.get()) weapons->reinitAmmos();
}

}  // namespace zt
