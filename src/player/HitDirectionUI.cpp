/*
 * Turns the marker each frame by taking the shooter's position into the frame of the hierarchy's
 * root, the player.
 */
#include "player/HitDirectionUI.h"

#include <cmath>

#include "platform/anim/Animator.h"
#include "platform/core/MathUtil.h"

namespace zt {

float HitDirectionUI::markerAngle(glm::vec3 p) {
    // A shooter at (1, 0, 1), ahead and to the right, gives -45; height plays no part.
    return glm::degrees(std::atan2(-p.x, p.z));
}

void HitDirectionUI::onFrame() {
    GameObject* source = shooter.get();
    if (!source) {
        GameObject::destroy(gameObject());
        return;
    }
    GameObject* player = gameObject()->root();
    const glm::vec3 p = player->inverseTransformPoint(source->position());
    gameObject()->rotation(angleAxis(markerAngle(p), kForward));
}

void HitDirectionUI::startAnimation() {
    if (Animator* anim = gameObject()->getComponentInChildren<Animator>())
        anim->crossFade("GoInFadeOut", fadeRestartSeconds);
}

}  // namespace zt
