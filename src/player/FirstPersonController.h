#pragma once
// Walks and jumps the local player's capsule mover from the left-hand joystick (every physics step) and runs
// the look from the right-hand drag (every frame). Aiming slows walking; a jump pressed in the air is kept
// and performed on landing; while the player is dead or input is paused nothing moves, not even a fall.
// Walking into a loose physics body pushes it.
#include <glm/glm.hpp>

#include "network/events/FirstPersonState.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Signal.h"
#include "platform/physics/CharacterMover.h"
#include "player/MouseLook.h"
#include "weapons/RecoilReceiver.h"

namespace zt {

class AudioSource;
class Camera;
class PlayerManager;

class FirstPersonController : public Component, public FirstPersonState, public RecoilReceiver {
  public:
    // Tuning set on the player template.
    /// Walking speed in metres per second (the only speed).
    float m_RunSpeed = 0.0f;
    /// Factor on the speed while aiming.
    float aiming_slowdown_factor = 1.0f;
    /// Upward speed of a jump, metres per second.
    float m_JumpSpeed = 0.0f;
    MouseLook m_MouseLook;
    AudioClipPtr m_JumpSound;
    AudioClipPtr m_LandSound;

    Handle<Camera> m_Camera;
    bool m_Jump = false;
    glm::vec2 m_Input{0};
    glm::vec3 m_MoveDir{0};
    Handle<CharacterMover> m_CharacterController;
    CollisionFlags m_CollisionFlags = CollisionFlags::none;
    bool m_PreviouslyGrounded = false;
    bool m_Jumping = false;
    Handle<AudioSource> m_AudioSource;
    Handle<PlayerManager> playerManager;

    void setMouseLookAimSensitivity(float factor) { m_MouseLook.lookAimSensitivity = factor; }
    /// Replaces (does not add to) the look's recoil.
    void addRecoil(float vertical, float horizontal) override;

    // FirstPersonState
    glm::vec2 movementInput() const override { return m_Input; }
    glm::quat cameraTargetRotation() const override { return m_MouseLook.m_CameraTargetRot; }

  protected:
    void onStart() override;
    void onFrame() override;
    void onPhysicsStep() override;
    void onDestroy() override;

  private:
    bool frozen() const;
    void RotateView();
    void onControllerColliderHit(const ControllerColliderHit& hit);
    void playSound(const AudioClipPtr& clip);

    ConnectionId _hitConnection = 0;
};

}  // namespace zt
