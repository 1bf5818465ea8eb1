/*
 * Turns one ray hit into either marks on the world or damage to a fighter, not both. pointHit
 * chooses by the name of the hit object's layer, damageAt picks body or head damage, and
 * spawnEffect places the marks. create supplies the effect templates they use.
 */
#include "weapons/WeaponHitManager.h"

#include <cmath>

#include "match/Character.h"
#include "match/GameConstants.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/MathUtil.h"
#include "platform/core/World.h"
#include "platform/render/models/GunModels.h"
#include "weapons/GunStats.h"

namespace zt {

void WeaponHitManager::onCreate() {
    instance = this;
}

WeaponHitManager* WeaponHitManager::create(TemplateRef damageText) {
    // Function-local statics, so both templates are defined on the first call and reused by later
    // managers.
    static const TemplateRef hole =
        Templates::define("effects/BulletHole", [](GameObject& o) { ImpactEffects::buildBulletHole(o); });
    static const TemplateRef puff =
        Templates::define("effects/SparkSmoke", [](GameObject& o) { ImpactEffects::buildSparkSmoke(o); });
    ConstructionScope scope;
    auto* manager = GameObject::create("WeaponHitManager")->addComponent<WeaponHitManager>();
    manager->bulletHoleAsset = hole;
    manager->sparkSmokeAsset = puff;
    manager->damageTextAsset = std::move(damageText);
    return manager;
}

void WeaponHitManager::spawnEffect(const TemplateRef& asset, glm::vec3 point, glm::vec3 normal) {
    if (!asset) return;
    if (GameObject* effect = asset.instantiate(point, lookRotation(normal), gameObject()))
        GameObject::destroy(effect, GameConstants::hitEffectDuration);
}

int WeaponHitManager::damageAt(const Character& target, glm::vec3 point, int damage,
                               float headShotMultiplier) {
    const GameObject* spots = target.spotPoints.get();
    if (!spots || spots->childCount() == 0) return damage;
    const float headHeight = spots->child(0)->position().y;
    // Only height is compared, so a hit level with the head point counts however far to the side
    // it lands; a difference of exactly headRadius is still a body hit.
    if (std::abs(headHeight - point.y) < GameConstants::headRadius)
        return headShotDamage(damage, headShotMultiplier);
    return damage;
}

void WeaponHitManager::pointHit(GameObject* go, glm::vec3 point, glm::vec3 normal, int damage,
                                float headShotMultiplier, Character* shooter, bool noDamage) {
    if (!go) return;
    const std::string layer = layers::layerToName(go->layer());
    // Tested before noDamage, so effect-only shots still mark the world; a hit on a fighter leaves
    // no mark.
    if (layer != "Character" && layer != "Player") {
        spawnEffect(bulletHoleAsset, point, normal);
        spawnEffect(sparkSmokeAsset, point, normal);
        return;
    }
    if (noDamage) return;
    Character* target = go->getComponent<Character>();
    if (!target || !shooter) return;
    const int dealt = damageAt(*target, point, damage, headShotMultiplier);
    // The shooter's own team takes nothing, which covers the shooter as well.
    if (target->team() != shooter->team()) target->getDamage(dealt, shooter);
}

}  // namespace zt
