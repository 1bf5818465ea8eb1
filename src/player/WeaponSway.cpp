/*
 * Each frame the look input becomes a target offset, clamped per axis, and the object's local
 * position is eased toward rest plus that offset. The rest position is captured once at start, so
 * the easing has a fixed point to return to.
 */
#include "player/WeaponSway.h"

#include <algorithm>

#include "match/GameConstants.h"
#include "platform/core/GameObject.h"
#include "platform/core/MathUtil.h"
#include "platform/core/Time.h"
#include "player/MobileInputSwitch.h"
#include "player/PlayerManager.h"
#include "settings/SettingsManager.h"

namespace zt {

void WeaponSway::onStart() {
    initialPosition = gameObject()->localPosition();
}

void WeaponSway::onFrame() {
    const PlayerManager* player = gameObject()->getComponentInParent<PlayerManager>();
    if ((player && player->isDead) || SettingsManager::pauseInput) return;

    glm::vec2 offset(0);
    if (!(player && player->isAiming())) {
        const MobileInputSwitch* hub = MobileInputSwitch::instance();
        // A mouse count sways the gun about as much as a pixel of drag.
        const glm::vec2 drag = hub ? hub->rightScreenAxis + hub->mouseLookCounts : glm::vec2(0);
        const float scale = GameConstants::sensitivityMobileScale;
        offset.x = std::clamp(drag.x * amount * scale, -maxAmount, maxAmount);
        offset.y = std::clamp(amount * drag.y * scale, -maxAmount, maxAmount);
    }
    // With a smoothAmount of 6 and a 0.02 s frame, t is 0.12, so 12% of the remaining gap closes;
    // capping it at 1 keeps a long frame from overshooting.
    const float t = clamp01(Time::current().deltaTime() * smoothAmount);
    GameObject* self = gameObject();
    self->localPosition(glm::mix(self->localPosition(), initialPosition + glm::vec3(offset, 0.0f), t));
}

}  // namespace zt
