#pragma once
// The player template's tuning values, kept as data in content/tuning/player.json. Values missing from the
// file keep the defaults below; a value of the wrong type or outside its allowed range is reported in the log
// (file and field named) and also keeps its default.
#include <filesystem>
#include <string>

namespace zt {

struct PlayerTuning {
    // Walking (FirstPersonController).
    float runSpeed = 6.0f;
    float aimingSlowdownFactor = 0.5f;
    float jumpSpeed = 5.5f;
    // The capsule and the eyes.
    float radius = 0.35f;
    float height = 1.8f;
    float eyeHeight = 1.6f;
    float stepOffset = 0.35f;
    float slopeLimit = 45.0f;
    // Look (MouseLook overrides) and the camera.
    bool smooth = true;
    float minimumX = -80.0f;
    float maximumX = 80.0f;
    // Recoil R of a shot falls away within R / 15 s: the view kicks by about R to 3.5 R degrees.
    float recoilDampingSpeed = 15.0f;
    float fieldOfView = 60.0f;
    // Aim (PlayerManager).
    bool autoShotEnabled = true;
    bool assistedAim = true;
    float assistedAimStrength = 0.08f;
    float assistedAimRadius = 0.35f;
    bool aimWhileShoot = false;
    // Weapon sway.
    float swayAmount = 0.004f;
    float swaySmoothAmount = 6.0f;
    float swayMaxAmount = 0.03f;
    /// Normalised time of the reload animation at which the magazine is refilled.
    float reloadTimeRatio = 0.75f;

    static PlayerTuning parse(const std::string& text, const std::string& source);
    static PlayerTuning load(const std::filesystem::path& file);
    /// content/tuning/player.json, read once.
    static const PlayerTuning& standard();
};

}  // namespace zt
