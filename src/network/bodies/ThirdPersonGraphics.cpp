/*
 * Drives the floating canvases of a body from the main camera and the health component. onCreate()
 * looks up the health component and the bar's fill image and keeps the canvases' original scales,
 * which place() needs every frame. onFrame() then turns and scales both canvases and moves the
 * shown health toward the real one; without a main camera it does nothing, so the bar stands still
 * too.
 */
#include "network/bodies/ThirdPersonGraphics.h"

#include <algorithm>

#include "match/GameConstants.h"
#include "match/HealthManager.h"
#include "platform/core/MathUtil.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"

namespace zt {

namespace {

/// Turns a floating canvas to look straight away from the camera, so its text reads the right way.
void faceAwayFrom(GameObject& canvas, glm::vec3 cameraPosition) {
    // The target is the camera mirrored through the canvas: with the canvas at 5 and the camera at
    // 2 on an axis, it looks at 8.
    canvas.lookAt(2.0f * canvas.position() - cameraPosition);
}

}  // namespace

void ThirdPersonGraphics::onCreate() {
    healthManager = getComponent<HealthManager>();
    // A world canvas always draws with the main camera here, so nothing needs assigning to it.
    if (GameObject* canvas = healthBarCanvas.get()) {
        auto images = canvas->getComponentsInChildren<ui::Image>(true);
        if (images.size() > 1) healthBar = images[1];
        // Kept once, because place() overwrites localScale; scaling the current value again would
        // shrink the canvas further each frame.
        _healthBarScale = canvas->localScale();
    }
    if (GameObject* canvas = damageTextCanvas.get()) _damageTextScale = canvas->localScale();
}

void ThirdPersonGraphics::place(GameObject& canvas, glm::vec3 eye, glm::vec3 authoredScale) const {
    faceAwayFrom(canvas, eye);
    const float distance = glm::distance(canvas.position(), eye);
    // At 3.5 m the factor is 0.5; from 7 m on it stays 1.
    canvas.localScale(authoredScale * std::min(1.0f, distance / fullSizeDistance));
}

void ThirdPersonGraphics::onFrame() {
    Camera* camera = Camera::main();
    if (!camera) return;
    const glm::vec3 eye = camera->gameObject()->position();
    if (GameObject* canvas = healthBarCanvas.get()) {
        place(*canvas, eye, _healthBarScale);
        // Without a health component, or with a maximum of 0, the target stays 0 and the bar
        // drains; the check also prevents a division by zero.
        float target = 0.0f;
        if (HealthManager* health = healthManager.get(); health && health->maxHealth > 0)
            target = static_cast<float>(health->health()) / static_cast<float>(health->maxHealth);
        if (healthBarRatio != target)
            healthBarRatio = moveTowards(healthBarRatio, target,
                                         Time::current().deltaTime() / GameConstants::healthBarFillingTime);
        if (ui::Image* bar = healthBar.get()) bar->fillAmount(healthBarRatio);
        // Hiding depends on the shown ratio, not the health, so the bar finishes emptying before
        // it disappears.
        if (healthBarRatio == 0.0f && canvas->activeSelf()) canvas->setActive(false);
        if (healthBarRatio > 0.0f && !canvas->activeSelf()) canvas->setActive(true);
    }
    if (GameObject* canvas = damageTextCanvas.get()) place(*canvas, eye, _damageTextScale);
}

void ThirdPersonGraphics::setTeam(int team) {
    // An unknown team number leaves the colours as they are.
    if (team < 0 || team >= static_cast<int>(GameConstants::teamColors.size())) return;
    const glm::vec4 color = GameConstants::teamColors[static_cast<std::size_t>(team)];
    if (ui::Image* bar = healthBar.get()) bar->color(color);
    if (ui::Text* text = nickname.get()) text->color(color);
}

void ThirdPersonGraphics::setNickname(const std::string& nick) {
    if (ui::Text* text = nickname.get()) text->text(nick);
}

}  // namespace zt
