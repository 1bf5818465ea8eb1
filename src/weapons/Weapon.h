#pragma once
// One gun: its statistics, magazine, fire-rate timer and charge, the firing of one shot (animation,
// sound, muzzle flash, recoil hand-off, ray test and hit resolution), the start and end of a reload, and
// the gun's own heads-up widgets. Whoever fires it builds the ray; the gun only tests it.
//
// The gun's scene object hangs under the wielder's hand bone (WeaponsManager builds it); only the
// selected gun is active, so an unselected gun neither counts its fire timer nor shows its widgets.
#include <string>

#include "platform/anim/AnimatorController.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/render/Ray.h"
#include "platform/ui/Texture.h"
#include "weapons/GunStats.h"

namespace zt {

class Animator;
class AudioSource;
class Character;
class ParticleEmitter;
class WeaponUIManager;

/// Its stats (GunStats: damage, magazine, fire rate, range, ...) are the template's values.
class Weapon : public Component, public GunStats {
  public:
    // ---- found when the component is created --------------------------------------------------------
    /// The wielder's animator: the first on the gun's object or its ancestors.
    Handle<Animator> anim;
    /// The audio source on the wielder's scene object.
    Handle<AudioSource> audioSource;
    /// The wielder: the first Character on the gun's object or its ancestors.
    Handle<Character> player;

    // ---- template values ----------------------------------------------------------------------------
    /// Shown on the weapon cards.
    std::string weaponName;
    ui::TexturePtr weaponIcon;
    /// Rounds left. Writing also updates the ammunition widgets (unless noUI).
    int currentAmmo() const { return _currentAmmo; }
    void currentAmmo(int value);

    /// Current charge: 0 empty, above 1 fully charged.
    float chargeShotLoading = 0.0f;
    AudioClipPtr shotSound;
    AudioClipPtr startReloadSound;
    AudioClipPtr endReloadSound;
    /// The first particle emitter on the gun's object or its descendants (found when created).
    Handle<ParticleEmitter> muzzleFlash;
    /// Clip replacements of the wielder's animator for a first-person wielder and for a body.
    AnimationSetPtr animationSetFP;
    AnimationSetPtr animationSetTP;
    /// The wielder is a third-person body (copied from its WeaponsManager).
    bool animTP = false;
    /// Every wielder but the local player: the gun never touches its widgets.
    bool noUI = false;
    /// The gun's own heads-up widgets.
    Handle<WeaponUIManager> weaponUIManager;
    /// Seconds since the last shot, counted up to fireRate.
    float fireTimer = 0.0f;
    /// Factor on spread and recoil, written by the wielder before it fires.
    float spreadMultiplier = 1.0f;

    /// Cross-fades started by the gun last this long (seconds).
    static constexpr float crossFadeTime = 0.05f;

    // ---- operations ---------------------------------------------------------------------------------
    /// Fires one shot along `ray` if the gun is ready (fire timer, ammunition, wielder neither reloading
    /// nor dead); otherwise changes nothing. `onlyEffect`: a remote copy's shot, which looks and sounds
    /// like a real one but spends no ammunition and deals no damage.
    void shot(bool shotRay, const Ray& ray, bool onlyEffect);
    /// Adds one frame of charge; true once fully charged.
    bool loadShot();
    /// Lets the charge decay by one frame.
    void unloadShoot();
    /// Starts the reload animation unless it is already playing.
    void startReload();
    /// Full magazine.
    void reload();
    /// The wielder stops reloading.
    void endReload();
    /// Scope overlay on (true) or off; only for scoped guns.
    void updateSniperCrosshair(bool b);
    void playShotSound();
    void playStartReloadSound();
    void playEndReloadSound();
    /// Muzzle flash, and the scope's flash when a scoped gun fires while aiming.
    void emitFX();
    /// Plays the scope flash's "Flash" state from its start.
    void flashEffect();

  protected:
    void onCreate() override;
    void onEnable() override;
    void onStart() override;
    void onFrame() override;

  private:
    /// Hides the notice, then shows it when the enemy under the crosshair is beyond range.
    void updateOutOfRange();
    void playOnce(const AudioClipPtr& clip);
    void hideWidgetsIfNoUI();

    int _currentAmmo = 0;
};

}  // namespace zt
