#include "player/AutopilotBrain.h"

#include <algorithm>
#include <cmath>

#include "match/GameConstants.h"
#include "match/HealthManager.h"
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

glm::vec2 AutopilotBrain::pendingTurn(const MouseLook& look) {
    return {look.assistedAimY, look.verticalRecoil + look.assistedAimX};
}

AutopilotBrain::Sighting AutopilotBrain::sees(glm::vec3 eye, Character& enemy) {
    Sighting s;
    const GameObject* points = enemy.spotPoints.get();
    if (!points) return s;
    for (std::size_t i = 0; i < points->childCount(); ++i) {
        const glm::vec3 p = points->child(i)->position();
        RaycastHit hit;
        if (!Physics::raycast(eye, p - eye, &hit, kSightRange)) continue;
        GameObject* object = hit.gameObject();
        if (object && object->getComponentInParent<Character>() == &enemy) {
            s.enemy = &enemy;
            s.point = static_cast<int>(i);
            s.position = p;
            return s;
        }
    }
    return s;
}

AutopilotBrain::Sighting AutopilotBrain::pickVisibleEnemy(PlayerManager& player, glm::vec3 eye,
                                                          glm::vec3 heading, bool anywhere) const {
    Sighting best;
    MatchMaster* master = MatchMaster::instance.get();
    if (!master) return best;
    float bestScore = 1e9f;
    for (std::size_t team = 0; team < master->teamCharacters.size(); ++team) {
        if (static_cast<int>(team) == player.team()) continue;
        for (const Handle<Character>& h : master->teamCharacters[team]) {
            Character* enemy = h.get();
            if (!enemy || enemy->isDead) continue;
            // Out of view an enemy is not noticed, unless it is already being fought.
            const glm::vec3 toEnemy = enemy->gameObject()->position() - eye;
            if (!anywhere && enemy != _target.get() && std::abs(angleTo(heading, toEnemy).x) > noticeAngle)
                continue;
            const Sighting s = sees(eye, *enemy);
            if (!s.enemy) continue;
            float score = glm::distance(eye, s.position);
            if (enemy == _target.get())
                score *= 0.7f;  // keep fighting the same enemy unless another is much closer
            if (enemy->isImmortal) score *= 2.0f;  // a fighter still materialising cannot be hurt yet
            if (score < bestScore) {
                bestScore = score;
                best = s;
            }
        }
    }
    return best;
}

AutopilotBrain::Sighting AutopilotBrain::react(const Sighting& noticed, glm::vec3 eye, double now) {
    if (!noticed.enemy) {
        _candidate.reset();
        return noticed;
    }
    if (noticed.enemy == _target.get()) return noticed;  // already fighting it
    if (noticed.enemy != _candidate.get()) {
        _candidate = noticed.enemy;
        _candidateSince = now;
    }
    if (now - _candidateSince >= reactionSeconds) return noticed;
    // Still reacting: the old target while it is in sight, else nobody yet.
    Sighting keep;
    if (Character* old = _target.get(); old && !old->isDead) {
        const Sighting s = sees(eye, *old);
        if (s.enemy) keep = s;
    }
    return keep;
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

    const glm::vec3 eye = camera->gameObject()->position();
    const glm::vec3 me = player.gameObject()->position();
    const MouseLook& look = fp->m_MouseLook;
    // Where the look is heading (its targets), so the smoothing's lag is not turned twice.
    const glm::vec3 heading = look.m_CharacterTargetRot * look.m_CameraTargetRot * kForward;
    const Weapon* gun = player.weaponsManager ? player.weaponsManager->currentWeapon.get() : nullptr;
    const float range = gun ? gun->range : 50.0f;

    // Hurt: the marker shows where the shots come from, so any enemy in sight is noticed for a while.
    if (const HealthManager* health = player.healthManager.get()) {
        if (_lastHealth >= 0 && health->health() < _lastHealth) _hurtAt = now;
        _lastHealth = health->health();
    }
    const Sighting sighting =
        react(pickVisibleEnemy(player, eye, heading, now - _hurtAt < hurtAwareSeconds), eye, now);
    // The target's movement, for leading it.
    Character* enemy = sighting.enemy;
    if (enemy && enemy == _target.get() && dt > 0.0f) {
        _targetVelocity = glm::mix(_targetVelocity, (sighting.position - _targetLast) / dt, 0.5f);
    } else {
        _targetVelocity = glm::vec3(0);
        if (enemy)
            for (float& phase : _wobblePhase)
                phase = Random::global().range(0.0f, 6.2831853f);
    }
    _targetLast = sighting.position;
    _target = enemy;

    glm::vec2 error(0);
    if (enemy) {
        _lastSighting = now;
        glm::vec3 aim = sighting.position + _targetVelocity * leadSeconds;
        const float distance = glm::length(aim - eye);
        // On the head, aim a little low by the gun's vertical scatter at this distance: a shot that flies
        // high of the head misses, one that flies low still hits the body.
        if (sighting.point == 0 && gun) {
            const float halfFov = glm::radians(camera->fieldOfView()) * 0.5f;
            const float scatter = distance * 2.0f * gun->spread * gun->spreadMultiplier * std::tan(halfFov);
            aim.y -= std::min(0.2f, 0.5f * scatter);
        }
        glm::vec3 toAim = aim - eye;
        // The thumb's sway: the point aimed at (and fired at) wanders about the real one.
        const float t = static_cast<float>(now);
        const glm::vec2 wobble =
            aimWobble * glm::vec2(std::sin(t * 2.3f + _wobblePhase[0]), std::sin(t * 1.7f + _wobblePhase[1]));
        const glm::vec3 across = glm::cross(kUp, toAim);
        if (glm::length(across) > 1e-4f) {
            const glm::vec3 side = glm::normalize(across);
            const glm::vec3 up = glm::normalize(glm::cross(toAim, side));
            toAim +=
                (side * std::tan(glm::radians(wobble.x)) + up * std::tan(glm::radians(wobble.y))) * distance;
        }
        error = angleTo(heading, toAim);

        // The shot leaves along the camera as it is now (the smoothing lags the target).
        const glm::vec2 offBy = angleTo(camera->gameObject()->forward(), toAim);
        const float d = std::max(distance, 0.1f);
        const auto cone = [d](float metres) { return glm::degrees(std::atan2(metres, d)); };
        intent.fire = std::abs(offBy.x) < cone(fireHalfWidth) && offBy.y < cone(fireBandDown) &&
                      -offBy.y < cone(fireBandUp) && distance < range && !enemy->isImmortal;

        // Out of reach it closes in; within reach it stands to shoot; close in it strafes (and backs off).
        if (distance > range * reachShare) {
            intent.stick = {0.0f, 1.0f};
        } else if (distance < strafeRange) {
            intent.stick.x = 0.8f * static_cast<float>(std::sin(now * 1.7));
            intent.stick.y = distance < nearRange ? -0.5f : 0.0f;
        }
        // Zoomed in on a distant target within reach; a little nearer it stays zoomed (no flapping).
        if (distance > range * reachShare || distance < zoomRange * 0.75f)
            intent.aim = false;
        else
            intent.aim = distance > zoomRange || player.isAiming();
    } else {
        const glm::vec3 corner = nextWaypoint(player, now);
        glm::vec3 toCorner = flat(corner - me);
        if (glm::length(toCorner) < 1e-3f) toCorner = flat(heading);
        error = angleTo(heading, toCorner);  // toCorner is level: the pitch error brings the view level
        intent.stick = {0.0f, std::abs(error.x) < 50.0f ? 1.0f : 0.3f};
        // Zoomed in, it waits a moment for the enemy to show again before it lets go.
        intent.aim = player.isAiming() && now - _lastSighting < 1.0;
        intent.reload =
            gun && !player.isReloading && now - _lastSighting > 0.5 &&
            static_cast<float>(gun->currentAmmo()) < static_cast<float>(gun->magazine) * reloadShare;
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

    // The next look adds the recoil and the aim assistance by itself: the drag makes up the rest.
    const glm::vec2 turn = glm::clamp(error * turnGain - pendingTurn(look), glm::vec2(-maxTurnPerFrame),
                                      glm::vec2(maxTurnPerFrame));
    intent.lookDrag = dragFor(turn.x, turn.y, SettingsManager::inputSensitivity, look.lookAimSensitivity,
                              Screen::width(), Screen::height());
    return intent;
}

}  // namespace zt
