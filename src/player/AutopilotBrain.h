#pragma once
// What the sim's autopilot wants the local player to do this frame: walk (a stick vector), turn (a look
// drag in screen pixels), fire, and tap the aim and reload buttons. It plays like a fair human: it fights
// the nearest enemy it can see, turns onto an aim point with a limited turn rate, leads a moving target,
// pulls the view down against the recoil it sees building and against the aim assistance's pull (both turn
// the view in the next frame on top of the drag), and fires once the crosshair rests on the body. It stands
// to shoot (walking doubles the spread), zooms in on distant targets, closes in on targets out of reach,
// strafes close in and reloads between fights. Without a target it walks the navigation mesh toward the
// nearest enemy and backs off sideways when stuck.
//
// It only reads the game (the match's fighters, the view, the gun, the physics world); what it wants done
// reaches the player through the touch controls alone.
#include <glm/glm.hpp>
#include <vector>

#include "platform/core/Object.h"

namespace zt {

class Character;
class PlayerManager;
class MouseLook;

class AutopilotBrain {
  public:
    struct Intent {
        glm::vec2 stick{0};     ///< x right, y forward, length at most 1
        glm::vec2 lookDrag{0};  ///< pixels (x right, y up)
        bool fire = false;
        /// The view should be zoomed in (the hand taps the aim button while this differs from the player's).
        bool aim = false;
        /// Tap the reload button.
        bool reload = false;
    };

    // Tuning.
    /// Share of the remaining angular error turned per frame.
    float turnGain = 0.35f;
    /// Largest turn per frame, degrees.
    float maxTurnPerFrame = 8.0f;
    /// Notices enemies within this many degrees either side of the view...
    float noticeAngle = 60.0f;
    /// ...or anywhere for this long after being hurt (the hit-direction marker shows where from).
    float hurtAwareSeconds = 1.5f;
    /// Seconds from noticing a new enemy to fighting it.
    float reactionSeconds = 0.35f;
    /// Degrees by which the aim wanders slowly about the aim point, as a thumb does (sideways and up and
    /// down, each a slow sway of this amplitude).
    float aimWobble = 0.55f;
    /// Fires while the crosshair is within this many metres of the aim point sideways (about the body's
    /// half width) and within `fireBandUp` above or `fireBandDown` below it.
    float fireHalfWidth = 0.3f;
    float fireBandUp = 0.15f;
    float fireBandDown = 0.6f;
    /// Seconds ahead at which a moving target is aimed (the input's frame and the look smoothing's lag).
    float leadSeconds = 0.1f;
    /// Backs away from a target nearer than this while fighting (metres)...
    float nearRange = 6.0f;
    /// ...strafes at one nearer than this...
    float strafeRange = 14.0f;
    /// ...and walks toward one beyond this share of the gun's range.
    float reachShare = 0.9f;
    /// Zooms in on a target farther than this (metres).
    float zoomRange = 18.0f;
    /// Reloads between fights when the magazine is below this share.
    float reloadShare = 0.5f;

    /// Decides for `player` at game time `now`, with frame duration `dt`.
    Intent decide(PlayerManager& player, double now, float dt);

    /// The drag in pixels that turns the look by `yaw` and `pitch` degrees with look sensitivity
    /// `sensitivity` x `aimFactor` on a screen of `width` x `height` pixels (the inverse of the look).
    static glm::vec2 dragFor(float yaw, float pitch, float sensitivity, float aimFactor, int width,
                             int height);
    /// Yaw and pitch (degrees; yaw positive right, pitch positive up) from `forward` to `direction`.
    static glm::vec2 angleTo(glm::vec3 forward, glm::vec3 direction);
    /// The yaw and pitch (degrees) the next look update adds by itself, whatever the drag: the vertical
    /// recoil and the aim assistance. (The horizontal recoil's sign is drawn in that update: unknown.)
    static glm::vec2 pendingTurn(const MouseLook& look);

    /// The enemy being fought, if any.
    Character* target() const { return _target.get(); }

  private:
    struct Sighting {
        Character* enemy = nullptr;
        int point = -1;  ///< index of the first visible aim point
        glm::vec3 position{0};
    };
    Sighting pickVisibleEnemy(PlayerManager& player, glm::vec3 eye, glm::vec3 heading, bool anywhere) const;
    /// The enemy to fight this frame: the best one noticed, once the reaction time has passed.
    Sighting react(const Sighting& noticed, glm::vec3 eye, double now);
    Character* nearestEnemy(PlayerManager& player) const;
    glm::vec3 nextWaypoint(PlayerManager& player, double now);
    static Sighting sees(glm::vec3 eye, Character& enemy);

    Handle<Character> _target;
    Handle<Character> _candidate;
    double _candidateSince = 0;
    int _lastHealth = -1;
    double _hurtAt = -1e9;
    float _wobblePhase[2] = {0, 0};
    glm::vec3 _targetLast{0};
    glm::vec3 _targetVelocity{0};
    double _lastSighting = -1e9;
    std::vector<glm::vec3> _path;
    std::size_t _corner = 0;
    double _replanAt = 0;
    glm::vec3 _stuckCheckPosition{0};
    double _stuckCheckAt = 0;
    double _unstickUntil = 0;
    float _unstickSide = 1.0f;
};

}  // namespace zt
