/*
 * Joins four category arrays into one numbered gun list and derives value ranges from it, kept as
 * statics. create fills the arrays; onCreate then makes the object the live catalogue, or destroys
 * it if one exists.
 */
#include "weapons/WeaponsPrefabs.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace zt {

namespace {

void widen(WeaponsPrefabs::MinMax& table, float value) {
    // Two separate tests, because the first value must set both ends: from {999, 0}, 30 gives {30,
    // 30}, and 45 then gives {30, 45}.
    if (table[0] > value) table[0] = value;
    if (table[1] < value) table[1] = value;
}

}  // namespace

WeaponsPrefabs::Tables WeaponsPrefabs::computeTables(const std::vector<WeaponTemplate>& guns) {
    Tables t;
    for (const WeaponTemplate& gun : guns) {
        // A template without a definition is skipped here but still takes up a number in
        // allWeapons.
        if (!gun.weapon) continue;
        const WeaponDefinition& w = *gun.weapon;
        widen(t.damage, static_cast<float>(w.damage));
        widen(t.fireRate, w.fireRate);
        widen(t.spread, w.spread);
        widen(t.magazine, static_cast<float>(w.magazine));
    }
    return t;
}

int WeaponsPrefabs::indexOf(const WeaponTemplate& prefab) const {
    auto it = std::find(allWeapons.begin(), allWeapons.end(), prefab);
    return it == allWeapons.end() ? -1 : static_cast<int>(it - allWeapons.begin());
}

GameObject* WeaponsPrefabs::create(std::vector<WeaponTemplate> assault, std::vector<WeaponTemplate> sniper,
                                   std::vector<WeaponTemplate> smgs,
                                   std::vector<WeaponTemplate> shotgunList) {
    // onCreate reads the arrays assigned below, so it must not run until they are filled.
    ConstructionScope scope;
    GameObject* object = GameObject::create("WeaponsPrefabs");
    auto* catalogue = object->addComponent<WeaponsPrefabs>();
    catalogue->assaultRifles = std::move(assault);
    catalogue->sniperRifles = std::move(sniper);
    catalogue->smg = std::move(smgs);
    catalogue->shotguns = std::move(shotgunList);
    return object;
}

void WeaponsPrefabs::onCreate() {
    if (!instance) {
        instance = this;
        GameObject::dontDestroyOnLoad(gameObject());
        allWeapons.clear();
        // This order fixes the numbers: with 3 assault and 2 sniper rifles, the first SMG is
        // number 5.
        for (const auto* category : {&assaultRifles, &sniperRifles, &smg, &shotguns})
            allWeapons.insert(allWeapons.end(), category->begin(), category->end());
        const Tables t = computeTables(allWeapons);
        damage = t.damage;
        fireRate = t.fireRate;
        spread = t.spread;
        magazine = t.magazine;
    } else {
        GameObject::destroy(gameObject());
    }
    // Also runs in a duplicate, where it prints the live catalogue's tables, largest value first.
    for (const MinMax* table : {&damage, &fireRate, &spread, &magazine})
        log::debug("{} {}", (*table)[1], (*table)[0]);
}

}  // namespace zt
