#pragma once
// What the sim's autopilot wants the local player to do this frame: walk (a stick vector), turn (a look
// drag in screen pixels) and fire. It fights the nearest enemy it can see, aiming at an aim point with a
// limited turn rate and firing once the crosshair is on it (closing in from afar, standing still at middle
// range, strafing close in);
// otherwise it walks the navigation mesh toward the nearest enemy and backs off sideways when stuck.
#include <glm/glm.hpp>
#include <vector>

#include "platform/core/Object.h"

namespace zt {

class Character;
class PlayerManager;

class AutopilotBrain {
  public:
    struct Intent {
        glm::vec2 stick{0};     ///< x right, y forward, length at most 1
        glm::vec2 lookDrag{0};  ///< pixels (x right, y up)
        bool fire = false;
    };

    // Tuning.
    /// Share of the remaining angular error turned per frame.
    float turnGain = 0.45f;
    /// Largest turn per frame, degrees.
    float maxTurnPerFrame = 10.0f;
    /// Fires when the crosshair is within this many degrees of the aim point (or of the body's width).
    float fireCone = 2.5f;
    /// Backs away from a target nearer than this while fighting (metres).
    float nearRange = 7.0f;
    /// Stands still to shoot at a target farther than this (metres)...
    float standStillRange = 12.0f;
    /// ...and walks toward one farther than this.
    float advanceRange = 25.0f;

    /// Decides for `player` at game time `now`, with frame duration `dt`.
    Intent decide(PlayerManager& player, double now, float dt);

    /// The drag in pixels that turns the look by `yaw` and `pitch` degrees with look sensitivity
    /// `sensitivity` x `aimFactor` on a screen of `width` x `height` pixels (the inverse of the look).
    static glm::vec2 dragFor(float yaw, float pitch, float sensitivity, float aimFactor, int width,
                             int height);
    /// Yaw and pitch (degrees; yaw positive right, pitch positive up) from `forward` to `direction`.
    static glm::vec2 angleTo(glm::vec3 forward, glm::vec3 direction);

    /// The enemy being fought, if any.
    Character* target() const { return _target.get(); }

  private:
    Character* pickVisibleEnemy(PlayerManager& player, glm::vec3 eye) const;
    Character* nearestEnemy(PlayerManager& player) const;
    glm::vec3 nextWaypoint(PlayerManager& player, double now);
    static bool sees(glm::vec3 eye, const Character& enemy, glm::vec3& aimPoint);

    Handle<Character> _target;
    std::vector<glm::vec3> _path;
    std::size_t _corner = 0;
    double _replanAt = 0;
    glm::vec3 _stuckCheckPosition{0};
    double _stuckCheckAt = 0;
    double _unstickUntil = 0;
    float _unstickSide = 1.0f;
};

}  // namespace zt
