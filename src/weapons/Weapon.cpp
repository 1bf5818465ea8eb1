/*
 * Runs one gun from shot to reload. shot tests the fire timer, the magazine and the wielder's
 * state, then plays the effects, tests the ray and sets the timer back to zero for onFrame to
 * count up again. A reload has separate steps: startReload sets isReloading on the wielder, which
 * blocks shots, reload fills the magazine, and endReload clears the flag. The links to wielder,
 * animator, sound and widgets are handles, fetched and tested for null at each use.
 */
#include "weapons/Weapon.h"

#include <fmt/format.h>

#include "match/Character.h"
#include "match/GameConstants.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/Time.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleEmitter.h"
#include "weapons/RecoilReceiver.h"
#include "weapons/WeaponHitManager.h"
#include "weapons/WeaponUIManager.h"

namespace zt {

namespace {

void setActive(const Handle<GameObject>& object, bool value) {
    if (GameObject* o = object.get()) o->setActive(value);
}

/// The fighter of another team than `wielder` on the object hit, or null.
Character* enemyOn(GameObject* hitObject, const Character* wielder) {
    // Only the hit object itself is searched for a Character, not its parents. The wielder and
    // team-mates give null, since their team is the same.
    if (!hitObject || !wielder) return nullptr;
    Character* c = hitObject->getComponent<Character>();
    return c && c->team() != wielder->team() ? c : nullptr;
}

}  // namespace

// The wielder is found by walking up from the gun's object, so the gun should already hang under
// its wielder by then. Without one, player and audioSource stay empty and the gun makes no sound.
void Weapon::onCreate() {
    anim = gameObject()->getComponentInParent<Animator>();
    muzzleFlash = gameObject()->getComponentInChildren<ParticleEmitter>(true);
    Character* wielder = gameObject()->getComponentInParent<Character>();
    player = wielder;
    audioSource = wielder ? wielder->getComponent<AudioSource>() : nullptr;
}

void Weapon::hideWidgetsIfNoUI() {
    if (noUI)
        if (WeaponUIManager* ui = weaponUIManager.get(); ui && ui->gameObject()->activeSelf())
            ui->gameObject()->setActive(false);
}

void Weapon::onEnable() {
    // Already here, not only at the first start: a gun given out during a frame starts only in the next
    // one, and a bot's widgets must not draw over the player's screen for that one frame.
    hideWidgetsIfNoUI();
}

void Weapon::onStart() {
    // The first selection: a gun that will never show widgets drops them, then takes a full magazine.
    hideWidgetsIfNoUI();
    currentAmmo(magazine);
}

// The count is stored before the noUI test, so bots and remote fighters use up ammunition too.
// With 7 rounds left of a magazine of 28 the icon is filled to 0.25; an empty magazine size gives
// 0 instead of a division by zero.
void Weapon::currentAmmo(int value) {
    _currentAmmo = value;
    if (noUI) return;
    WeaponUIManager* ui = weaponUIManager.get();
    if (!ui) return;
    if (ui::Text* text = ui->currentAmmoText.get()) text->text(fmt::format("{}", value));
    if (ui::Image* icon = ui->currentAmmoIcon.get())
        icon->fillAmount(magazine > 0 ? static_cast<float>(value) / static_cast<float>(magazine) : 0.0f);
}

void Weapon::onFrame() {
    // Counting stops at the first value that reaches fireRate. With a fireRate of 0.1 and frames
    // of 0.016 s, the timer stops at 0.112 after seven frames.
    if (fireTimer < fireRate) fireTimer += Time::current().deltaTime();
    if (noUI) return;
    updateOutOfRange();
    if (chargeShotWeapon)
        if (WeaponUIManager* ui = weaponUIManager.get())
            if (ui::Image* indicator = ui->chargeShotIndicator.get())
                indicator->fillAmount(chargeShotLoading);
}

void Weapon::updateOutOfRange() {
    WeaponUIManager* ui = weaponUIManager.get();
    if (!ui) return;
    GameObject* notice = ui->outOfRangeText.get();
    // Hidden first, so each early return below leaves the notice off.
    if (notice && notice->activeSelf()) notice->setActive(false);
    Camera* camera = Camera::main();
    Character* wielder = player.get();
    if (!camera || !wielder) return;
    RaycastHit hit;
    // This ray has no length limit, unlike the one in shot, because it must also find fighters
    // beyond range.
    if (!Physics::raycast(camera->viewportPointToRay(glm::vec2(0.5f, 0.5f)), &hit)) return;
    GameObject* hitObject = hit.gameObject();
    if (!hitObject || !(wielder->autoShotLayers & layers::bit(hitObject->layer()))) return;
    if (hit.distance > range && enemyOn(hitObject, wielder) && notice) notice->setActive(true);
}

void Weapon::shot(bool shotRay, const Ray& ray, bool onlyEffect) {
    Character* wielder = player.get();
    // The timer starts at 0, so a new gun also waits for its fireRate before the first shot. An
    // effect-only shot needs a round in the magazine as well, although it spends none.
    if (fireTimer < fireRate || currentAmmo() < 1) return;
    if (wielder && (wielder->isReloading || wielder->isDead)) return;

    if (Animator* animator = anim.get())
        animator->crossFade(wielder && wielder->isAiming() ? "ShotAim" : "Shot", crossFadeTime);
    // Goes through the setter so that the ammunition widgets follow.
    if (!onlyEffect) currentAmmo(currentAmmo() - 1);
    if (chargeShotWeapon) chargeShotLoading = 0.0f;

    playShotSound();
    emitFX();
    if (wielder) wielder->lastShotTime = Time::current().time();

    // Both arguments get the same value: a recoil of 2 with a spreadMultiplier of 0.5 passes 1 and
    // 1.
    if (wielder)
        if (auto* look = wielder->getComponent<RecoilReceiver>())
            look->addRecoil(spreadMultiplier * recoil, spreadMultiplier * recoil);

    if (shotRay) {
        RaycastHit hit;
        if (Physics::raycast(ray, &hit, range)) {
            GameObject* hitObject = hit.gameObject();
            // onlyEffect is passed on, so the hit manager can tell a remote copy's hit from one
            // that counts.
            if (WeaponHitManager* hitManager = WeaponHitManager::instance.get(); hitManager && hitObject)
                hitManager->pointHit(hitObject, hit.point, hit.normal, damage, headShotMultiplier, wielder,
                                     onlyEffect);
            // The marker answers the local player's hits on other fighters; the local player's own
            // layer ("Player") never shows it.
            if (!noUI && hitObject && layers::layerToName(hitObject->layer()) == "Character" &&
                enemyOn(hitObject, wielder))
                if (WeaponUIManager* ui = weaponUIManager.get())
                    if (GameObject* marker = ui->targetHit.get())
                        if (auto* markerAnim = marker->getComponent<Animator>())
                            markerAnim->play("GoInFadeOut", 0, 0);
        }
    }
    // Reset after each shot fired, whether or not the ray hit anything; refused shots return
    // earlier and keep their timer.
    fireTimer = 0.0f;
}

bool Weapon::loadShot() {
    // A full charge takes about fireRate seconds. With a fireRate of 2 and frames of 0.5 s each
    // call adds 0.25; the fourth reaches exactly 1, which is not yet enough, and the fifth returns
    // true.
    chargeShotLoading += Time::current().deltaTime() / fireRate;
    return chargeShotLoading > 1.0f;
}

void Weapon::unloadShoot() {
    if (chargeShotLoading > 0.0f)
        chargeShotLoading -= Time::current().deltaTime() * GameConstants::chargeShotUnloadSpeed;
    else
        chargeShotLoading = 0.0f;
}

// The speed is the inverse of the duration, so a reloadDuration of 2 gives 0.5. It is set before
// the cross-fade so that the state begins with it. The wielder is marked as reloading even when
// there is no animator.
void Weapon::startReload() {
    Animator* animator = anim.get();
    if (animator && animator->currentStateName(0) == "Reload") return;
    if (animator) animator->setFloat("ReloadSpeed", 1.0f / reloadDuration);
    if (Character* wielder = player.get()) wielder->isReloading = true;
    if (animator) animator->crossFade("Reload", crossFadeTime);
}

// Leaves isReloading alone, so the wielder still cannot fire until endReload.
void Weapon::reload() {
    currentAmmo(magazine);
}

// Does not refill: a reload broken off before reload ran keeps the old round count.
void Weapon::endReload() {
    if (Character* wielder = player.get()) wielder->isReloading = false;
}

void Weapon::updateSniperCrosshair(bool b) {
    if (!hasSniperCrosshair) return;
    if (WeaponUIManager* ui = weaponUIManager.get()) {
        setActive(ui->sniperCrosshair, b);
        setActive(ui->baseCrosshair, !b);
    }
    // Starts from the root of the gun's hierarchy, so the wielder's meshes vanish along with the
    // gun's while the scope is up.
    for (MeshRenderer* renderer : gameObject()->root()->getComponentsInChildren<MeshRenderer>())
        renderer->enabled(!b);
}

void Weapon::playOnce(const AudioClipPtr& clip) {
    if (AudioSource* source = audioSource.get(); source && clip) source->playOneShot(clip);
}

void Weapon::playShotSound() {
    playOnce(shotSound);
}
void Weapon::playStartReloadSound() {
    playOnce(startReloadSound);
}
void Weapon::playEndReloadSound() {
    playOnce(endReloadSound);
}

void Weapon::emitFX() {
    if (ParticleEmitter* flash = muzzleFlash.get()) flash->emit(1);
    Character* wielder = player.get();
    // The scope flash is a widget, hence the noUI test; the muzzle flash above is shown for each
    // wielder.
    if (hasSniperCrosshair && wielder && wielder->isAiming() && !noUI) flashEffect();
}

void Weapon::flashEffect() {
    WeaponUIManager* ui = weaponUIManager.get();
    ui::Image* image = ui ? ui->flashEffect.get() : nullptr;
    if (!image) return;
    if (auto* flashAnim = image->getComponent<Animator>()) flashAnim->play("Flash", 0, 0);
}

}  // namespace zt
