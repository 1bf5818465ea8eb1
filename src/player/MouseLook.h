#pragma once
// The look of the local player: turns the body left and right (yaw) and tilts the camera up and down (pitch)
// from the touch drag of the right half of the screen, and on a desktop from the captured mouse. The touch
// drag is normalised to a 2340 x 1080 reference screen, so the same share of the screen turns the view by
// the same angle on any device. The mouse turns by a fixed angle per count, the same both ways and at any
// window size, and is never smoothed: its counts are the hand's movement already, and easing them only
// adds latency (see the smoothing note in LookRotation). Recoil and aim assistance are added per frame.
//
// A plain object owned by the FirstPersonController; its fields are the player template's settings.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace zt {

class GameObject;

class MouseLook {
  public:
    /// What one look update reads from the outside world (touch hub, settings, screen, clock, random).
    struct Inputs {
        glm::vec2 drag{0};         ///< touch drag of this frame in pixels (x right, y up)
        glm::vec2 mouse{0};        ///< captured mouse movement of this frame in counts (x right, y up)
        float sensitivity = 1.0f;  ///< the player's look sensitivity setting
        float smoothTime = 0.1f;   ///< the player's look smoothing setting, seconds
        int screenWidth = 2340;    ///< pixels
        int screenHeight = 1080;   ///< pixels
        float deltaTime = 0.0f;    ///< duration of this frame, seconds
        int recoilSignDraw = 0;    ///< an integer drawn uniformly from {-1, 0}
    };
    /// The yaw and pitch (degrees) one update adds to the targets.
    struct Turn {
        float yaw = 0;
        float pitch = 0;
    };

    bool clampVerticalRotation = true;
    float MinimumX = -90.0f;
    float MaximumX = 90.0f;
    bool smooth = false;
    bool lockCursor = true;
    /// Factor on the touch and mouse look: 1 when not aiming, 1 / the gun's zoom while aiming.
    float lookAimSensitivity = 0.0f;
    /// Degrees the view turns per mouse count at sensitivity 1 (0.06 at the default 1.5: a 360 in about
    /// 19 cm with an 800 counts-per-inch mouse).
    float mouseDegreesPerCount = 0.04f;

    glm::quat m_CharacterTargetRot{1, 0, 0, 0};
    glm::quat m_CameraTargetRot{1, 0, 0, 0};
    bool m_cursorIsLocked = true;

    /// Degrees added to the pitch in every frame; falls by recoilDampingSpeed per second.
    float verticalRecoil = 0.0f;
    /// Degrees added to the yaw in every frame with a sign drawn anew each frame; decays likewise.
    float horizontalRecoil = 0.0f;
    float recoilDampingSpeed = 1.0f;
    /// Aim assistance: degrees added to the pitch (X) and the yaw (Y) in every frame until set again.
    float assistedAimX = 0.0f;
    float assistedAimY = 0.0f;

    void Init(GameObject& character, GameObject& camera);
    /// One look update from the touch hub, the settings, the screen, the clock and the random source.
    void LookRotation(GameObject& character, GameObject& camera);
    /// One look update from explicit inputs (what LookRotation does after gathering them).
    Turn LookRotation(GameObject& character, GameObject& camera, const Inputs& in);
    void setAssistedAim(float x, float y) {
        assistedAimX = x;
        assistedAimY = y;
    }

    /// Limits the pitch of a rotation about the x axis to [minimumX, maximumX] degrees.
    static glm::quat clampRotationAroundXAxis(glm::quat q, float minimumX, float maximumX);

    /// Releases the platform's pointer-cursor lock and clears both cursor flags.
    void releaseCursor();
};

}  // namespace zt
