/*
 * Runs the local player's fighting frame by frame: movement feeds the animation and the gun's
 * spread, then come the touch buttons, aim assistance, automatic fire and the camera zoom. The
 * fire button and automatic fire both go through shot(), which starts a reload instead when the
 * magazine is empty. isAiming(bool) sets the zoom targets, look sensitivity and animation
 * together, and updateCamera then moves the cameras toward those targets. onCreate must run first,
 * because it collects the components and cameras the rest works on.
 */
#include "player/PlayerManager.h"

#include "match/GameConstants.h"
#include "match/HealthManager.h"
#include "network/events/PlayerOnlineSync.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Layers.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "player/AimMath.h"
#include "player/FirstPersonController.h"
#include "player/MobileInputSwitch.h"
#include "player/PlayerHealthUI.h"
#include "settings/SettingsManager.h"
#include "ui/SelectWeaponUI.h"
#include "ui/WaitAnimation.h"
#include "weapons/Weapon.h"
#include "weapons/WeaponsManager.h"

namespace zt {

namespace {

constexpr float kCrossFade = 0.05f;
constexpr float kBirthCrossFade = 0.01f;

}  // namespace

void PlayerManager::onCreate() {
    GameObject* self = gameObject();
    // Children may not be live yet while the template is being brought to life: look at all of them.
    anim = self->getComponentInChildren<Animator>(true);
    controller = getComponent<FirstPersonController>();
    weaponsManager = getComponent<WeaponsManager>();
    audioSource = getComponent<AudioSource>();
    if (WeaponsManager* manager = weaponsManager.get()) manager->anim = anim;

    // The three lists share one index per camera. The starting values stay as the unzoomed
    // reference, and clearing first keeps a repeated call from adding cameras twice.
    cameras.clear();
    camerasStartingFov.clear();
    camerasTargetFov.clear();
    for (Camera* camera : self->getComponentsInChildren<Camera>(true)) {
        cameras.emplace_back(camera);
        camerasStartingFov.push_back(camera->fieldOfView());
        camerasTargetFov.push_back(camera->fieldOfView());
    }

    // The factor defaults to 0 in MouseLook, which would cancel the look input, so it is set to
    // the value for not aiming.
    if (FirstPersonController* fp = controller.get()) fp->setMouseLookAimSensitivity(1);
    Character::onCreate();
}

Weapon* PlayerManager::currentWeapon() const {
    WeaponsManager* manager = weaponsManager.get();
    return manager ? manager->currentWeapon.get() : nullptr;
}

void PlayerManager::crossFade(const char* state, float seconds) {
    if (Animator* a = anim.get()) a->crossFade(state, seconds);
}

void PlayerManager::startWait(float duration) {
    if (WaitAnimation* wait = waitAnimation.get()) wait->startAnimation(duration);
}

// The order matters: the spread must be current before a shot, and isShooting is cleared before
// the two steps that may set it. Paused input stops only the buttons; assistance, automatic fire
// and zoom go on. A dead player skips everything, including the base class's frame.
void PlayerManager::onFrame() {
    if (isDead) return;

    const FirstPersonController* fp = controller.get();
    moveSpeed = fp ? glm::length(fp->m_Input) : 0.0f;
    if (Animator* a = anim.get()) a->setFloat("MoveSpeed", moveSpeed);

    if (Weapon* gun = currentWeapon()) gun->spreadMultiplier = aim::spreadMultiplier(moveSpeed, isAiming());

    isShooting = false;
    if (!SettingsManager::pauseInput) manageInput();

    manageAssistedAim();
    manageAutoShot();
    updateCamera();
    Character::onFrame();
}

void PlayerManager::manageInput() {
    const MobileInputSwitch* hub = MobileInputSwitch::instance();
    if (!hub) return;
    const MobileInputSwitch& touch = *hub;

    if (touch.shotButtonPressed) shot();

    // At this point isShooting reflects only the fire button, as automatic fire runs later in the
    // frame. Aiming that began with a shot ends in the first frame without one, while aiming taken
    // with the aim button is not ended here.
    if (aimWhileShoot) {
        if (!isShooting && isAiming() && !isAimingWithButton) isAiming(false);
        if (isShooting && !isAiming()) isAiming(true);
    }

    if (touch.aimButtonDown && !isChangingWeapon && !isReloading) {
        if (isAiming()) {
            crossFade("Idle", kCrossFade);
            isAiming(false);
        } else {
            isAiming(true);
            isAimingWithButton = true;
        }
    }

    if (touch.reloadButtonDown) {
        // A full magazine ignores the button. Aiming ends first, so the reload runs unzoomed.
        if (Weapon* gun = currentWeapon(); gun && gun->currentAmmo() < gun->magazine) {
            if (isAiming()) isAiming(false);
            gun->startReload();
            startWait(gun->reloadDuration);
        }
    }

    if (!isChangingWeapon && touch.changeWeaponButtonDown) {
        if (WeaponsManager* manager = weaponsManager.get(); manager && !manager->weapons.empty()) {
            // Steps to the next weapon and wraps at the end: with three weapons, index 2 leads to
            // 0. If the current weapon is not in the list, k stays 0 and the weapon at index 1
            // follows, if there is one.
            int k = 0;
            const Weapon* current = manager->currentWeapon.get();
            for (std::size_t i = 0; i < manager->weapons.size(); ++i)
                if (current && manager->weapons[i] == current->gameObject()) k = static_cast<int>(i);
            const int count = static_cast<int>(manager->weapons.size());
            const int next = k < count - 1 ? k + 1 : 0;
            startRoutine(changeWeapon(next));
        }
    }
}

// Does nothing during a reload or weapon change. An empty magazine starts a reload and leaves
// isShooting false.
void PlayerManager::shot() {
    if (isReloading || isChangingWeapon) return;
    Weapon* gun = currentWeapon();
    if (!gun) return;

    if (gun->currentAmmo() <= 0) {
        if (isAiming()) isAiming(false);
        gun->startReload();
        startWait(gun->reloadDuration);
        return;
    }

    // Set even when the gun's fire-rate timer refuses the shot: it tells the copies that we fire.
    isShooting = true;

    Random& random = Random::global();
    const glm::vec2 c1 = random.insideUnitCircle();
    const glm::vec2 c2 = random.insideUnitCircle();
    // Taking x and y from two separate draws makes them independent, so shots spread over a square
    // rather than a disc. A spread of 0.02 with a multiplier of 1.5 moves the ray at most 0.03 of
    // the viewport from the centre on each axis.
    const glm::vec2 offset = glm::vec2(c1.x, c2.y) * gun->spread * gun->spreadMultiplier;

    Camera* camera = Camera::main();
    if (!camera) return;
    const Ray ray = camera->viewportPointToRay(glm::vec2(0.5f + offset.x, 0.5f + offset.y));
    // The gun may refuse to fire, so only a drop in ammunition counts as a shot.
    const int before = gun->currentAmmo();
    gun->shot(true, ray, false);
    if (gun->currentAmmo() < before) {
        // A fighter that fires can be fought: the protection of choosing a gun ends with the shot.
        _firedSinceBirth = true;
        // A shot within immortalTime of birth leaves isImmortal set, but _firedSinceBirth already
        // makes holdsImmortality false from then on.
        if (isImmortal && Time::current().time() - _bornAt >= GameConstants::immortalTime) isImmortal = false;
    }
}

// The longer protection lasts only while the selection panel is open, the player has not fired and
// choosingImmortalTime has not run out. The search for the panel comes last, so it is skipped once
// either of the other conditions fails.
bool PlayerManager::holdsImmortality() const {
    if (_firedSinceBirth || Time::current().time() - _bornAt >= choosingImmortalTime) return false;
    const SelectWeaponUI* panel = World::findObjectOfType<SelectWeaponUI>();
    return panel && panel->isOpen();
}

void PlayerManager::isAiming(bool value) {
    _isAiming = value;
    Weapon* gun = currentWeapon();
    FirstPersonController* fp = controller.get();
    if (gun) {
        gun->updateSniperCrosshair(value);
        // A zoom of 4 slows the look to 0.25. This runs when aiming ends too, and the branch for
        // that below sets the factor back to 1.
        if (fp && gun->aimZoom != 0.0f) fp->setMouseLookAimSensitivity(1.0f / gun->aimZoom);
    }

    if (value) {
        crossFade("Aim", kCrossFade);
        const float zoom = gun && gun->aimZoom != 0.0f ? gun->aimZoom : 1.0f;
        // Only the target changes here: 60 degrees at zoom 4 becomes 15, and updateCamera makes
        // the transition. A zoom of 0 counts as 1, which avoids a division by zero.
        for (std::size_t i = 0; i < camerasTargetFov.size(); ++i)
            camerasTargetFov[i] = camerasStartingFov[i] / zoom;
    } else {
        isAimingWithButton = false;
        for (std::size_t i = 0; i < camerasTargetFov.size(); ++i)
            camerasTargetFov[i] = camerasStartingFov[i];
        if (Animator* a = anim.get()) {
            const std::string state = a->currentStateName(0);
            // Fades only out of the aiming states, so ending the aim does not interrupt another
            // animation that is playing.
            if (state == "Aim" || state == "ShotAim") crossFade("Idle", kCrossFade);
        }
        if (fp) fp->setMouseLookAimSensitivity(1);
    }
}

void PlayerManager::updateCamera() {
    const float dt = Time::current().deltaTime();
    for (std::size_t i = 0; i < cameras.size(); ++i) {
        Camera* camera = cameras[i].get();
        if (!camera) continue;
        camera->fieldOfView(
            aim::zoomStep(camera->fieldOfView(), camerasTargetFov[i], GameConstants::aimingZoomSpeed, dt));
    }
}

void PlayerManager::clearAssistedAim() {
    if (FirstPersonController* fp = controller.get()) fp->m_MouseLook.setAssistedAim(0, 0);
}

// Looks for an enemy near the crosshair, checks that it is in view and steers toward the nearest
// of its spot points. The sphere's radius sets how far off the crosshair a target may be.
void PlayerManager::manageAssistedAim() {
    // Every way out clears the offset: MouseLook adds it in every frame until it is set again, so a
    // stale one would keep turning the view with no target to turn to.
    Weapon* gun = currentWeapon();
    Camera* camera = Camera::main();
    if (!assistedAim || !gun || !camera) {
        clearAssistedAim();
        return;
    }

    const Ray c = camera->viewportPointToRay(glm::vec2(0.5f, 0.5f));
    RaycastHit sphereHit;
    if (!Physics::sphereCast(c, assistedAimRadius, &sphereHit, gun->range, autoShotLayers)) {
        clearAssistedAim();
        return;
    }
    GameObject* hitObject = sphereHit.gameObject();
    Character* target = hitObject ? hitObject->getComponentInParent<Character>() : nullptr;
    GameObject* points = target ? target->spotPoints.get() : nullptr;
    // Teammates get no assistance, and at least one spot point is required because child 0 is read
    // as the head below.
    if (!target || target->team() == team() || !points || points->childCount() == 0) {
        clearAssistedAim();
        return;
    }

    // Line of sight from the camera to the head point must reach the same collider.
    const glm::vec3 eye = camera->gameObject()->position();
    const glm::vec3 head = points->child(0)->position();
    RaycastHit sight;
    // Leaving out the Player layer keeps colliders on it from blocking the line of sight.
    const LayerMask notPlayer = layers::everything & ~layers::bit(layers::nameToLayer("Player"));
    if (!Physics::raycast(eye, head - eye, &sight, gun->range, notPlayer) ||
        sight.collider() != sphereHit.collider()) {
        clearAssistedAim();
        return;
    }

    std::vector<glm::vec3> aimPoints;
    aimPoints.reserve(points->childCount());
    for (std::size_t i = 0; i < points->childCount(); ++i)
        aimPoints.push_back(points->child(i)->position());
    aim::AngularError error;
    aim::nearestAimPoint(eye, c.direction, aimPoints, gameObject()->right(), gameObject()->up(), &error);
    // The vertical error goes to the pitch and the horizontal one to the yaw. The strength is the
    // share applied per frame: an error of 2 at strength 0.1 adds 0.2.
    if (FirstPersonController* fp = controller.get())
        fp->m_MouseLook.setAssistedAim(error.vertical * assistedAimStrength,
                                       error.horizontal * assistedAimStrength);
}

void PlayerManager::manageAutoShot() {
    if (!autoShotEnabled) return;
    Weapon* gun = currentWeapon();
    Camera* camera = Camera::main();
    if (!gun || !camera) return;

    RaycastHit hit;
    // The target layers are tested on the object hit instead of being passed as a mask, so an
    // obstacle in front of an enemy is what the ray finds, and it holds the fire.
    if (Physics::raycast(camera->viewportPointToRay(glm::vec2(0.5f, 0.5f)), &hit, gun->range)) {
        GameObject* hitObject = hit.gameObject();
        Character* target = hitObject ? hitObject->getComponentInParent<Character>() : nullptr;
        const bool onTargetLayer = hitObject && (autoShotLayers & layers::bit(hitObject->layer())) != 0;
        if (onTargetLayer && target && target->team() != team() && !target->isDead && !target->isImmortal) {
            // A charge-shot gun first charges; it fires once the charge is full.
            if (gun->chargeShotWeapon && gun->currentAmmo() > 0 && !gun->loadShot()) return;
            shot();
        }
    }
    // Reached without a valid target or after shot(), so the charge is dropped in both cases. The
    // return while charging skips this line and so keeps the charge building. An empty gun skips
    // charging and goes to shot(), which reloads it.
    if (gun->chargeShotWeapon) gun->unloadShoot();
}

// The flag is up for the whole routine and blocks shots, the aim button and a second change. A
// running reload finishes first, and the new weapon is selected only after the waiting time. The
// manager is looked up again then, since it may have gone during the wait.
Routine PlayerManager::changeWeapon(int w) {
    isChangingWeapon = true;
    while (isReloading)
        co_await nextFrame();
    if (isAiming()) isAiming(false);
    startWait(GameConstants::changeWeaponTime);
    co_await waitSeconds(GameConstants::changeWeaponTime);
    if (WeaponsManager* manager = weaponsManager.get()) manager->selectWeapon(w);
    isChangingWeapon = false;
}

void PlayerManager::getDamage(int damage, Character* shooter) {
    if (isDead || isImmortal) return;
    HealthManager* health = healthManager.get();
    if (!health) return;
    health->getDamage(damage);
    // Death is handled before the sound and the HUD, so a fatal hit still plays both.
    if (health->health() == 0) die(shooter);

    if (AudioSource* source = audioSource.get(); source && ouch) source->playOneShot(ouch);
    if (PlayerHealthUI* hud = gameObject()->getComponentInChildren<PlayerHealthUI>()) hud->hit(shooter);
    Character::getDamage(damage, shooter);
}

void PlayerManager::die(Character* shooter) {
    if (Animator* a = anim.get()) a->setTrigger("Die");
    // Dying while aiming would otherwise carry the zoom targets and the slowed look into the next
    // life.
    if (isAiming()) isAiming(false);
    if (PlayerOnlineSync* sync = getComponent<PlayerOnlineSync>()) sync->sendDie();
    Character::die(shooter);
}

void PlayerManager::born() {
    crossFade("Idle", kBirthCrossFade);
    if (WeaponsManager* manager = weaponsManager.get()) manager->reinitAmmos();
    if (PlayerOnlineSync* sync = getComponent<PlayerOnlineSync>()) sync->sendBorn(gameObject()->position());
    // The birth time and the shot flag are reset before the base class runs, so a call to
    // holdsImmortality from there already sees the new life.
    _bornAt = Time::current().time();
    _firedSinceBirth = false;
    Character::born();
}

}  // namespace zt
