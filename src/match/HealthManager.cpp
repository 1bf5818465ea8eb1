/*
 * Keeps a fighter's health within its limits and pops up a number for each hit. Damage stops at 0,
 * while healing and setting stop at maxHealth.
 */
#include "match/HealthManager.h"

#include <fmt/format.h>
#include <algorithm>

#include "match/DamageTextSource.h"
#include "match/GameConstants.h"
#include "match/HudText.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/ui/RectTransform.h"

namespace zt {

void HealthManager::onCreate() {
    maxHealth = GameConstants::maxHealth;
}

void HealthManager::getDamage(int d) {
    // With 30 health left, a hit of 50 leaves 0, but the number shown is still the full 50.
    _health = std::max(_health - d, 0);
    if (damageTextCanvas) showDamageText(static_cast<float>(d));
}

void HealthManager::showDamageText(float d) {
    GameObject* canvas = damageTextCanvas.get();
    auto* source = World::findObjectOfType<DamageTextSource>();
    // The number is only decoration: without a canvas, source or template it is skipped, and the
    // health change stands.
    if (!canvas || !source) return;
    const TemplateRef asset = source->damageTextTemplate();
    if (!asset) return;
    GameObject* number = asset.instantiate(canvas);
    const float r =
        Random::global().range(-GameConstants::damageTextRandomDelta, GameConstants::damageTextRandomDelta);
    ui::RectTransform::of(number)->anchoredPosition({r, 0.0f});
    setNthText(number, 0, fmt::format("{}", d));
}

void HealthManager::gainHealth(int h) {
    _health = std::min(_health + h, maxHealth);
}

// Only the upper end is limited; a negative value is stored as given.
void HealthManager::setHealth(int h) {
    _health = std::min(h, maxHealth);
}

}  // namespace zt
