#include "weapons/ReloadState.h"

#include "platform/anim/Animator.h"
#include "weapons/Weapon.h"

namespace zt {

Weapon* ReloadState::selectedWeapon(Animator& animator) {
    // Only the selected gun is active, so the first active one below the animator is it.
    return animator.gameObject()->getComponentInChildren<Weapon>();
}

void ReloadState::onStateEnter(Animator& animator, const AnimatorStateInfo& /*state*/) {
    hasReloaded = false;
    if (Weapon* weapon = selectedWeapon(animator)) weapon->playStartReloadSound();
}

void ReloadState::onStateUpdate(Animator& animator, const AnimatorStateInfo& state) {
    if (hasReloaded || state.normalizedTime < reloadTimeRatio) return;
    if (Weapon* weapon = selectedWeapon(animator)) {
        weapon->reload();
        weapon->playEndReloadSound();
    }
    hasReloaded = true;
}

void ReloadState::onStateExit(Animator& animator, const AnimatorStateInfo& /*state*/) {
    hasReloaded = false;
    if (Weapon* weapon = selectedWeapon(animator)) weapon->endReload();
}

}  // namespace zt
