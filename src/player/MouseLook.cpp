#include "player/MouseLook.h"

#include <algorithm>
#include <cmath>

#include "match/GameConstants.h"
#include "platform/core/GameObject.h"
#include "platform/core/MathUtil.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/render/Screen.h"
#include "player/MobileInputSwitch.h"
#include "settings/SettingsManager.h"

namespace zt {

namespace {

// A non-finite turn (a damaged sensitivity setting, a broken drag value) would poison the rotation targets
// for the rest of the match; such a turn is dropped instead.
float finiteOrZero(float v) {
    return std::isfinite(v) ? v : 0.0f;
}

glm::quat slerpClamped(glm::quat from, glm::quat to, float t) {
    if (!(t > 0.0f)) return from;  // also catches NaN
    if (t >= 1.0f) return to;
    return glm::normalize(glm::slerp(glm::normalize(from), glm::normalize(to), t));
}

}  // namespace

void MouseLook::Init(GameObject& character, GameObject& camera) {
    m_CharacterTargetRot = character.localRotation();
    m_CameraTargetRot = camera.localRotation();
}

void MouseLook::LookRotation(GameObject& character, GameObject& camera) {
    Inputs in;
    if (MobileInputSwitch* hub = MobileInputSwitch::instance()) {
        in.drag = hub->rightScreenAxis;
        in.mouse = hub->mouseLookCounts;
    }
    in.sensitivity = SettingsManager::inputSensitivity;
    in.smoothTime = SettingsManager::inputSmooth;
    in.screenWidth = Screen::width();
    in.screenHeight = Screen::height();
    in.deltaTime = Time::current().deltaTime();
    in.recoilSignDraw = Random::global().range(-1, 1);
    LookRotation(character, camera, in);
}

MouseLook::Turn MouseLook::LookRotation(GameObject& character, GameObject& camera, const Inputs& in) {
    const float sign = in.recoilSignDraw == -1 ? -1.0f : 1.0f;
    const float width = static_cast<float>(std::max(in.screenWidth, 1));
    const float height = static_cast<float>(std::max(in.screenHeight, 1));
    const float scale = in.sensitivity * lookAimSensitivity * GameConstants::sensitivityMobileScale;
    const glm::vec2 mouse(
        finiteOrZero(in.mouse.x * in.sensitivity * lookAimSensitivity * mouseDegreesPerCount),
        finiteOrZero(in.mouse.y * in.sensitivity * lookAimSensitivity * mouseDegreesPerCount));

    Turn turn;
    turn.yaw = horizontalRecoil * sign + in.drag.x * scale * (GameConstants::defaultResolutionX / width) +
               assistedAimY;
    turn.pitch =
        assistedAimX + (verticalRecoil + in.drag.y * scale * (GameConstants::defaultResolutionY / height));
    turn.yaw = finiteOrZero(turn.yaw) + mouse.x;
    turn.pitch = finiteOrZero(turn.pitch) + mouse.y;

    // The recoil used above is the value before this frame's decay.
    verticalRecoil = std::max(0.0f, verticalRecoil - recoilDampingSpeed * in.deltaTime);
    horizontalRecoil = std::max(0.0f, horizontalRecoil - recoilDampingSpeed * in.deltaTime);

    m_CharacterTargetRot = glm::normalize(m_CharacterTargetRot * angleAxis(turn.yaw, kUp));
    m_CameraTargetRot = glm::normalize(m_CameraTargetRot * angleAxis(-turn.pitch, kRight));

    if (clampVerticalRotation)
        m_CameraTargetRot = clampRotationAroundXAxis(m_CameraTargetRot, MinimumX, MaximumX);

    if (smooth) {
        // A stored smoothing time of 0 or less means "no smoothing" rather than a division by zero.
        const float t = in.smoothTime > 0.0f ? in.deltaTime / in.smoothTime : 1.0f;
        // The smoothing eases the touch drag, whose finger positions jitter and arrive once per frame.
        // The mouse's turn is applied to the current rotations at once as well as to the targets: with
        // the shipped 0.105 s at 30 frames per second a flick would otherwise take six frames (200 ms) to
        // reach nine tenths of its turn. Turns about one axis commute, so the order does not matter.
        glm::quat body = glm::normalize(character.localRotation() * angleAxis(mouse.x, kUp));
        glm::quat head = glm::normalize(camera.localRotation() * angleAxis(-mouse.y, kRight));
        if (clampVerticalRotation) head = clampRotationAroundXAxis(head, MinimumX, MaximumX);
        character.localRotation(slerpClamped(body, m_CharacterTargetRot, t));
        camera.localRotation(slerpClamped(head, m_CameraTargetRot, t));
    } else {
        character.localRotation(m_CharacterTargetRot);
        camera.localRotation(m_CameraTargetRot);
    }

    releaseCursor();
    return turn;
}

glm::quat MouseLook::clampRotationAroundXAxis(glm::quat q, float minimumX, float maximumX) {
    if (std::abs(q.w) < 1e-9f) return q;  // exactly upside down: no pitch to read
    q.x /= q.w;
    q.y /= q.w;
    q.z /= q.w;
    q.w = 1.0f;
    float angleX = 2.0f * glm::degrees(std::atan(q.x));
    angleX = std::clamp(angleX, minimumX, maximumX);
    q.x = std::tan(0.5f * glm::radians(angleX));
    // The same rotation as (x, y, z, 1), kept at unit length for the transforms and the interpolation.
    return glm::normalize(q);
}

void MouseLook::releaseCursor() {
    // Only a request: desktop mouse look (the touch hub's desktop bindings) keeps the mouse captured, and
    // on a touch screen there is no cursor at all.
    Input::cursorLocked(false);
    lockCursor = false;
    m_cursorIsLocked = false;
}

}  // namespace zt
