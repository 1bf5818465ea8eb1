/*
 * Finds the animator once, then sets its speed and fires its trigger.
 */
#include "ui/WaitAnimation.h"

#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"

namespace zt {

void WaitAnimation::onEnable() {
    if (_found) return;
    _found = true;
    anim = getComponent<Animator>();
}

void WaitAnimation::startAnimation(float duration) {
    Animator* a = anim.get();
    // Covers a call made before onEnable() has looked the animator up.
    if (!a) a = getComponent<Animator>();
    if (!a) return;
    if (a->currentStateName(0) == "WaitAnimation") return;
    // A duration of 2 gives a speed of 50.
    a->setFloat("Speed", 100.0f / duration);
    a->setTrigger("Start");
}

}  // namespace zt
