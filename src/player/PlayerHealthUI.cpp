/*
 * Steps the displayed fill and number toward the health read from the HealthManager in each frame,
 * so a change of health needs no notification. Zero health skips the glide. Hits take a separate
 * path: hit() plays the flash, then restarts the shooter's active marker or creates one.
 */
#include "player/PlayerHealthUI.h"

#include <fmt/format.h>

#include "match/Character.h"
#include "match/GameConstants.h"
#include "match/HealthManager.h"
#include "platform/anim/Animator.h"
#include "platform/core/MathUtil.h"
#include "platform/core/Time.h"
#include "player/HitDirectionUI.h"

namespace zt {

namespace {

constexpr glm::vec4 kEmptyColor{1, 0, 0, 1};
constexpr glm::vec4 kFullColor{0, 1, 0, 1};

}  // namespace

void PlayerHealthUI::onStart() {
    // The number starts at the real health, while the bar's ratio is left alone and glides up from
    // its initial 0.
    if (const HealthManager* health = healthManager.get()) healthTextValue = health->health();
}

void PlayerHealthUI::onFrame() {
    const HealthManager* health = healthManager.get();
    if (!health) return;
    const float dt = Time::current().deltaTime();
    const int current = health->health();
    const int maximum = health->maxHealth;

    // A maximum of 0 reads as empty instead of dividing by zero.
    const float target = maximum != 0 ? static_cast<float>(current) / static_cast<float>(maximum) : 0.0f;
    ui::Image* bar = healthBar.get();
    // The glide shows a hit being taken. Once the fighter is down there is nothing left to show: the
    // bar and the number read empty at once, not 213 | 500 beside the respawn countdown, and the next
    // life fills them from empty.
    if (current <= 0) {
        healthBarRatio = 0;
        healthTextValue = 0;
        // With the ratio already at its target of 0, the block below is skipped, so the colour has
        // to be set here.
        if (bar) bar->color(kEmptyColor);
    }
    if (healthBarRatio != target) {
        healthBarRatio = moveTowards(healthBarRatio, target, dt / GameConstants::healthBarFillingTime);
        if (bar) bar->color(glm::mix(kEmptyColor, kFullColor, healthBarRatio));
    }
    if (bar) bar->fillAmount(healthBarRatio);

    if (healthTextValue != current) {
        // The number moves at the bar's pace: with a maximum of 500, a filling time of 0.75 s and
        // a frame of 0.03 s, the step is about 20 points.
        const float step = dt * static_cast<float>(maximum) / GameConstants::healthBarFillingTime;
        healthTextValue = static_cast<int>(
            moveTowards(static_cast<float>(healthTextValue), static_cast<float>(current), step));
    }
    if (ui::Text* text = healthText.get()) text->text(fmt::format("{} | {}", healthTextValue, maximum));
}

void PlayerHealthUI::hit(Character* shooter) {
    if (GameObject* flash = redScreen.get())
        if (Animator* anim = flash->getComponent<Animator>()) anim->play("GoInFadeOut", 0, 0.0f);
    generateHitDirection(shooter);
}

void PlayerHealthUI::generateHitDirection(Character* shooter) {
    GameObject* collection = HitDirectionCollection.get();
    if (!shooter || !collection) return;
    GameObject* source = shooter->gameObject();
    for (HitDirectionUI* marker : collection->getComponentsInChildren<HitDirectionUI>()) {
        // Only an active marker is restarted; a shooter whose marker is inactive gets a new one.
        if (marker->isActiveAndEnabled() && marker->shooter.get() == source) {
            marker->startAnimation();
            return;
        }
    }
    if (!HitDirectionPrefab) return;
    GameObject* created = HitDirectionPrefab.instantiate(collection);
    if (HitDirectionUI* marker = created ? created->getComponentInChildren<HitDirectionUI>(true) : nullptr)
        marker->shooter = source;
}

}  // namespace zt
