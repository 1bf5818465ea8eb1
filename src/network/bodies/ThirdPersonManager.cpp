/*
 * Turns the movement, yaw, pitch and reload fields written by the body's driver into animator
 * parameters and rotations. onFrame feeds the animator and turns the body; onAfterAnimation bends
 * the joint later in the same frame, once the animated pose has been written. isDead, set by die()
 * and cleared by born(), stops both, while isInactive stops only the yaw.
 */
#include "network/bodies/ThirdPersonManager.h"

#include <algorithm>

#include "platform/anim/Animator.h"
#include "platform/core/MathUtil.h"
#include "platform/core/Time.h"
#include "weapons/Weapon.h"
#include "weapons/WeaponsManager.h"

namespace zt {

namespace {

/// Spherical interpolation with the factor held to [0, 1]: a long frame lands on the target, never past.
glm::quat slerpClamped(glm::quat from, glm::quat to, float t) {
    // At a rate of 10, a frame of 0.016 s gives a factor of 0.16, while one of 0.2 s gives 2 and
    // is cut to 1.
    return glm::slerp(from, to, std::clamp(t, 0.0f, 1.0f));
}

}  // namespace

void ThirdPersonManager::onCreate() {
    // The body's animator, not one of a gun's widget animators further down the hierarchy.
    for (Animator* a : gameObject()->getComponentsInChildren<Animator>(true))
        if (!a->gameObject()->getComponentInParent<Weapon>()) {
            // The first animator with no Weapon on or above it wins.
            anim = a;
            break;
        }
    weaponsManager = getComponent<WeaponsManager>();
    character = gameObject();
    targetCharacterRot = gameObject()->localRotation();
    if (GameObject* joint = upperJoint.get()) {
        // Starting from the joint's present pose keeps the first smoothing step from swinging in
        // from the identity rotation.
        currentJointRot = joint->localRotation();
        targetJointRot = currentJointRot;
    }
}

void ThirdPersonManager::onFrame() {
    if (isDead) return;
    updateAnimation();
    if (!isInactive) rotateCharacter();
}

void ThirdPersonManager::onAfterAnimation() {
    if (!isDead) rotateJoint();
}

void ThirdPersonManager::updateAnimation() {
    if (Animator* animator = anim.get()) {
        animator->setFloat("MoveSpeedX", moveSpeed.x);
        animator->setFloat("MoveSpeedZ", moveSpeed.z);
        animator->setFloat("MoveMagnitude", glm::length(moveSpeed));
        animator->setBool("Reload", reload);
        if (WeaponsManager* weapons = weaponsManager.get())
            if (Weapon* weapon = weapons->currentWeapon.get())
                animator->setFloat("ReloadSpeed", 1.0f / weapon->reloadDuration);
    }
    // Cleared even without an animator, so a driver has to set it again for another reload. While
    // the body is dead this is not reached and a pending request stays set.
    reload = false;
}

void ThirdPersonManager::rotateCharacter() {
    GameObject* body = character.get();
    if (!body) return;
    const glm::quat target = angleAxis(yRot, kUp);
    targetCharacterRot = target;
    body->localRotation(
        smooth ? slerpClamped(body->localRotation(), target, smoothTime * Time::current().deltaTime())
               : target);
}

void ThirdPersonManager::rotateJoint() {
    GameObject* joint = upperJoint.get();
    if (!joint) return;
    const glm::quat target = angleAxis(-xRot, kRight);
    targetJointRot = target;
    // Smoothing starts from the stored rotation, not the joint's current one: the animation pass
    // may have just overwritten the joint, and the pitch would then restart from the animated pose
    // each frame. The yaw can read the body directly.
    const glm::quat r =
        smooth ? slerpClamped(currentJointRot, target, smoothTime * Time::current().deltaTime()) : target;
    joint->localRotation(r);
    currentJointRot = joint->localRotation();
    if (GameObject* eye = eyes.get()) {
        const glm::vec3 own = eye->eulerAngles();
        // Only the pitch is copied; the eyes keep their own yaw and roll. The joint's local angle
        // is used as the eyes' world pitch.
        eye->eulerAngles(glm::vec3(joint->localEulerAngles().x, own.y, own.z));
    }
}

void ThirdPersonManager::die() {
    // The fade is started here because onFrame no longer updates the parameters once isDead is
    // set.
    if (Animator* animator = anim.get()) animator->crossFade("Die", deathBirthFade);
    isDead = true;
}

void ThirdPersonManager::born() {
    isDead = false;
    if (Animator* animator = anim.get()) animator->crossFade("Idle", deathBirthFade);
}

}  // namespace zt
