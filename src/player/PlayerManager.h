#pragma once
// The local player's fighter: the one character on this device that a human controls. Every frame it turns
// the touch controls into actions (fire, aim, reload, change weapon), keeps the gun's spread in step with
// movement and aiming, steers the view gently toward an enemy under the crosshair (aim assistance), fires by
// itself when an enemy is under the crosshair (automatic fire) and zooms the cameras while aiming. It also
// plays the player's side of being hurt, dying and being born, and tells the other room members about deaths
// and births.
#include <vector>

#include "match/Character.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Routine.h"

namespace zt {

class Animator;
class AudioSource;
class Camera;
class FirstPersonController;
class WaitAnimation;
class Weapon;
class WeaponsManager;

class PlayerManager : public Character {
  public:
    Handle<Animator> anim;
    Handle<FirstPersonController> controller;
    bool isAimingWithButton = false;
    /// Magnitude of this frame's movement input.
    float moveSpeed = 0.0f;
    Handle<WeaponsManager> weaponsManager;
    std::vector<Handle<Camera>> cameras;
    std::vector<float> camerasStartingFov;
    std::vector<float> camerasTargetFov;

    // Set on the player template.
    bool autoShotEnabled = false;
    bool assistedAim = false;
    /// Share of the angular error corrected per frame by aim assistance.
    float assistedAimStrength = 0.0f;
    /// Radius in metres of the sphere cast that looks for a target.
    float assistedAimRadius = 0.0f;
    /// Holding the fire button also aims.
    bool aimWhileShoot = false;
    Handle<WaitAnimation> waitAnimation;
    AudioClipPtr ouch;

    Handle<AudioSource> audioSource;

    bool isAiming() const override { return _isAiming; }
    /// Does the whole of its work on every call, also when the value does not change.
    void isAiming(bool value) override;

    /// Fires the current gun through the crosshair with spread, or starts a reload when it is empty.
    void shot();
    /// Switches to gun slot `w` after any running reload and one second of waiting.
    Routine changeWeapon(int w);

    void getDamage(int damage, Character* shooter) override;
    void die(Character* shooter) override;
    void born() override;

    /// The longest protection after a birth while the weapon-selection panel stays open: a player who
    /// is still choosing a gun cannot fight back yet.
    static constexpr float choosingImmortalTime = 10.0f;
    /// Past the two seconds of every birth: while the weapon-selection panel is open, up to
    /// choosingImmortalTime after the birth and until the fighter's first shot of this life.
    bool holdsImmortality() const override;

    void manageInput();
    void manageAssistedAim();
    void manageAutoShot();
    void updateCamera();

  protected:
    void onCreate() override;
    void onFrame() override;

  private:
    Weapon* currentWeapon() const;
    void startWait(float duration);
    void crossFade(const char* state, float seconds);
    void clearAssistedAim();

    bool _isAiming = false;
    double _bornAt = 0;
    bool _firedSinceBirth = false;
};

}  // namespace zt
