/*
 * Records where each line rests at start, then every frame steps the lines toward those resting
 * offsets scaled by the gun's spread multiplier.
 */
#include "player/CrosshairUI.h"

#include "platform/core/GameObject.h"
#include "platform/core/MathUtil.h"
#include "player/PlayerManager.h"
#include "weapons/Weapon.h"
#include "weapons/WeaponsManager.h"

namespace zt {

void CrosshairUI::onStart() {
    playerManager = gameObject()->getComponentInParent<PlayerManager>();
    startPos.clear();
    for (const Handle<ui::RectTransform>& line : lines) {
        const ui::RectTransform* rect = line.get();
        // A dead handle still gets an entry, so startPos[i] keeps matching lines[i].
        startPos.push_back(rect ? glm::vec2(rect->gameObject()->localPosition()) : glm::vec2(0));
    }
}

void CrosshairUI::onFrame() {
    const PlayerManager* player = playerManager.get();
    const WeaponsManager* manager = player ? player->weaponsManager.get() : nullptr;
    // With no current gun the last multiplier stays in force.
    if (const Weapon* gun = manager ? manager->currentWeapon.get() : nullptr)
        multiplier = gun->spreadMultiplier;

    for (std::size_t i = 0; i < lines.size() && i < startPos.size(); ++i) {
        ui::RectTransform* rect = lines[i].get();
        if (!rect) continue;
        GameObject* line = rect->gameObject();
        const glm::vec3 target(startPos[i] * multiplier, 0.0f);
        // A line resting at (0, 20) with multiplier 2 heads for (0, 40) and gets there in four
        // frames.
        line->localPosition(moveTowards(line->localPosition(), target, lineStepPerFrame));
    }
}

}  // namespace zt
