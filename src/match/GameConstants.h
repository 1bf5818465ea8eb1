#pragma once
// The game's shared tuning constants and fixed tables. Team number is the index of every per-team
// table: 0 is Blue, 1 is Red.
#include <array>
#include <glm/glm.hpp>
#include <string>

namespace zt {

class GameConstants {
public:
    GameConstants() = delete;

    // Spread multiplier of the local player's gun: steady, at full movement input (interpolated by the
    // input's magnitude), and the factor applied while aiming.
    static constexpr float spreadMultiplierSteady = 1.0f;
    static constexpr float spreadMultiplierMoving = 2.0f;
    static constexpr float spreadAimingFactor = 0.5f;
    /// Charge lost per second by a charge-shot gun that is not being loaded.
    static constexpr float chargeShotUnloadSpeed = 0.7f;
    /// Degrees per second at which the camera's field of view moves toward its aiming target.
    static constexpr float aimingZoomSpeed = 60.0f;
    /// Seconds of immortality after a character is born.
    static constexpr float immortalTime = 2.0f;
    /// Seconds a weapon change takes.
    static constexpr float changeWeaponTime = 1.0f;
    /// Gravity factor of the first-person mover.
    static constexpr float gravityMultiplier = 2.0f;
    /// Downward speed applied while grounded, so the mover hugs slopes and steps.
    static constexpr float stickToGround = 10.0f;
    static constexpr int maxHealth = 500;
    /// Vertical distance from the head point within which a hit counts as a head shot.
    static constexpr float headRadius = 0.25f;
    /// Seconds a hit effect (bullet hole, sparks) lives.
    static constexpr float hitEffectDuration = 3.0f;
    /// Range of the random offset of a floating damage number.
    static constexpr float damageTextRandomDelta = 15.0f;
    /// Seconds in which a health bar fills or empties; also the most of a score bar that may change in one
    /// frame.
    static constexpr float healthBarFillingTime = 0.75f;
    /// Share of the kill target from which the soundtrack plays, and its volume at that share.
    static constexpr float playSoundtrackRatio = 0.85f;
    static constexpr float minSoundtrackVolume = 0.0f;
    /// Scale of touch-look input.
    static constexpr float sensitivityMobileScale = 0.11f;
    /// Reference screen size for touch-look input.
    static constexpr float defaultResolutionX = 2340.0f;
    static constexpr float defaultResolutionY = 1080.0f;
    /// Seconds a line (join, leave, kill) stays in the info table.
    static constexpr float infoTextDuration = 3.0f;

    /// Outline, checker, nickname and health-bar colour of each team (RGBA, 0..1).
    static const std::array<glm::vec4, 2> teamColors;
    static const std::array<std::string, 2> teamName;
    /// Colour of the join and leave lines: pure green.
    static const glm::vec4 neutralColor;
    /// Bot nicknames, in the order the bot fill hands them out.
    static const std::array<std::string, 9> casualNames;
    /// Scene build indices of the maps; the master client picks one at random.
    static const std::array<int, 2> mapBuildIndices;
};

}  // namespace zt
