#include "player/AutopilotBrain.h"

#include <algorithm>
#include <cmath>

#include "match/GameConstants.h"
#include "match/MatchMaster.h"
#include "platform/core/GameObject.h"
#include "platform/core/MathUtil.h"
#include "platform/core/Random.h"
#include "platform/nav/Navigation.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "player/FirstPersonController.h"
#include "player/PlayerManager.h"
#include "settings/SettingsManager.h"
#include "weapons/Weapon.h"
#include "weapons/WeaponsManager.h"

namespace zt {

namespace {

constexpr double kReplanSeconds = 1.0;
constexpr double kStuckCheckSeconds = 1.5;
constexpr float kStuckDistance = 0.5f;
constexpr double kUnstickSeconds = 0.8;
constexpr float kCornerReached = 0.8f;
constexpr float kSightRange = 80.0f;

glm::vec3 flat(glm::vec3 v) {
    return {v.x, 0.0f, v.z};
}

}  // namespace

glm::vec2 AutopilotBrain::dragFor(float yaw, float pitch, float sensitivity, float aimFactor, int width,
                                  int height) {
    const float scale = sensitivity * aimFactor * GameConstants::sensitivityMobileScale;
    if (!(std::abs(scale) > 1e-6f)) return glm::vec2(0);
    const float perPixelX =
        scale * GameConstants::defaultResolutionX / static_cast<float>(std::max(width, 1));
    const float perPixelY =
        scale * GameConstants::defaultResolutionY / static_cast<float>(std::max(height, 1));
    return {yaw / perPixelX, pitch / perPixelY};
}

glm::vec2 AutopilotBrain::angleTo(glm::vec3 forward, glm::vec3 direction) {
    const float yaw = signedAngle(flat(forward), flat(direction), kUp);
    const auto elevation = [](glm::vec3 v) {
        const float length = glm::length(v);
        return length > 1e-6f ? glm::degrees(std::asin(std::clamp(v.y / length, -1.0f, 1.0f))) : 0.0f;
    };
    return {yaw, elevation(direction) - elevation(forward)};
}

bool AutopilotBrain::sees(glm::vec3 eye, const Character& enemy, glm::vec3& aimPoint) {
    const GameObject* points = enemy.spotPoints.get();
    if (!points) return false;
    for (std::size_t i = 0; i < points->childCount(); ++i) {
        const glm::vec3 p = points->child(i)->position();
        RaycastHit hit;
        if (!Physics::raycast(eye, p - eye, &hit, kSightRange)) continue;
        GameObject* object = hit.gameObject();
        if (object && object->getComponentInParent<Character>() == &enemy) {
            aimPoint = p;
            return true;
        }
    }
    return false;
}

Character* AutopilotBrain::pickVisibleEnemy(PlayerManager& player, glm::vec3 eye) const {
    MatchMaster* master = MatchMaster::instance.get();
    if (!master) return nullptr;
    Character* best = nullptr;
    float bestDistance = kSightRange;
    for (std::size_t team = 0; team < master->teamCharacters.size(); ++team) {
        if (static_cast<int>(team) == player.team()) continue;
        for (const Handle<Character>& h : master->teamCharacters[team]) {
            Character* enemy = h.get();
            if (!enemy || enemy->isDead) continue;
            glm::vec3 aim;
            if (!sees(eye, *enemy, aim)) continue;
            float d = glm::distance(eye, aim);
            if (enemy == _target.get())
                d *= 0.7f;  // keep fighting the same enemy unless another is much closer
            if (d < bestDistance) {
                bestDistance = d;
                best = enemy;
            }
        }
    }
    return best;
}

Character* AutopilotBrain::nearestEnemy(PlayerManager& player) const {
    MatchMaster* master = MatchMaster::instance.get();
    if (!master) return nullptr;
    const glm::vec3 me = player.gameObject()->position();
    Character* best = nullptr;
    float bestDistance = 1e9f;
    for (std::size_t team = 0; team < master->teamCharacters.size(); ++team) {
        if (static_cast<int>(team) == player.team()) continue;
        for (const Handle<Character>& h : master->teamCharacters[team]) {
            Character* enemy = h.get();
            if (!enemy || enemy->isDead) continue;
            const float d = glm::distance(me, enemy->gameObject()->position());
            if (d < bestDistance) {
                bestDistance = d;
                best = enemy;
            }
        }
    }
    return best;
}

glm::vec3 AutopilotBrain::nextWaypoint(PlayerManager& player, double now) {
    const glm::vec3 me = player.gameObject()->position();
    if (now >= _replanAt || _corner >= _path.size()) {
        _replanAt = now + kReplanSeconds;
        const Character* enemy = nearestEnemy(player);
        const glm::vec3 goal = enemy ? enemy->gameObject()->position() : glm::vec3(0);
        NavMeshPath path;
        if (Navigation::calculatePath(me, goal, &path) && path.corners.size() >= 2) {
            _path = path.corners;
            _corner = 1;
        } else {
            _path = {goal};
            _corner = 0;
        }
    }
    while (_corner + 1 < _path.size() && glm::length(flat(_path[_corner] - me)) < kCornerReached)
        ++_corner;
    return _path[_corner];
}

AutopilotBrain::Intent AutopilotBrain::decide(PlayerManager& player, double now, float dt) {
    Intent intent;
    FirstPersonController* fp = player.controller.get();
    Camera* camera = Camera::main();
    if (!fp || !camera) return intent;
    (void)dt;

    const glm::vec3 eye = camera->gameObject()->position();
    const glm::vec3 me = player.gameObject()->position();
    const MouseLook& look = fp->m_MouseLook;
    // Where the look is heading (its targets), so the smoothing's lag is not turned twice.
    const glm::vec3 heading = look.m_CharacterTargetRot * look.m_CameraTargetRot * kForward;

    glm::vec2 error(0);
    Character* enemy = pickVisibleEnemy(player, eye);
    _target = enemy;
    if (enemy) {
        glm::vec3 aim(0);
        sees(eye, *enemy, aim);
        const glm::vec3 toAim = aim - eye;
        const float distance = glm::length(toAim);
        error = angleTo(heading, toAim);

        const glm::vec2 actual = angleTo(camera->gameObject()->forward(), toAim);
        const float cone = std::max(fireCone, glm::degrees(std::atan2(0.3f, std::max(distance, 0.1f))));
        const Weapon* gun = player.weaponsManager ? player.weaponsManager->currentWeapon.get() : nullptr;
        const float range = gun ? gun->range : 50.0f;
        intent.fire = std::abs(actual.x) < cone && std::abs(actual.y) < cone && distance < range;

        // Far away it closes in; at middle range it stands still to shoot (walking doubles the spread);
        // close in it strafes.
        if (distance > advanceRange) {
            intent.stick = {0.0f, 1.0f};
        } else if (distance > standStillRange) {
            intent.stick = glm::vec2(0);
        } else {
            intent.stick.x = 0.8f * static_cast<float>(std::sin(now * 1.7));
            intent.stick.y = distance < nearRange ? -0.5f : 0.0f;
        }
    } else {
        const glm::vec3 corner = nextWaypoint(player, now);
        glm::vec3 toCorner = flat(corner - me);
        if (glm::length(toCorner) < 1e-3f) toCorner = flat(heading);
        error = angleTo(heading, toCorner);  // toCorner is level: the pitch error brings the view level
        intent.stick = {0.0f, std::abs(error.x) < 50.0f ? 1.0f : 0.3f};
    }

    // Stuck: walking but hardly moving. Back off sideways for a moment, then plan again.
    if (now >= _stuckCheckAt) {
        const bool walking = glm::length(intent.stick) > 0.5f;
        if (walking && glm::distance(flat(me), flat(_stuckCheckPosition)) < kStuckDistance &&
            _stuckCheckAt > 0) {
            _unstickUntil = now + kUnstickSeconds;
            _unstickSide = Random::global().range(0, 2) == 0 ? -1.0f : 1.0f;
            _replanAt = now + kUnstickSeconds;
        }
        _stuckCheckPosition = me;
        _stuckCheckAt = now + kStuckCheckSeconds;
    }
    if (now < _unstickUntil) intent.stick = {_unstickSide, -0.5f};
    if (glm::length(intent.stick) > 1.0f) intent.stick = glm::normalize(intent.stick);

    const glm::vec2 turn =
        glm::clamp(error * turnGain, glm::vec2(-maxTurnPerFrame), glm::vec2(maxTurnPerFrame));
    intent.lookDrag = dragFor(turn.x, turn.y, SettingsManager::inputSensitivity, look.lookAimSensitivity,
                              Screen::width(), Screen::height());
    return intent;
}

}  // namespace zt
