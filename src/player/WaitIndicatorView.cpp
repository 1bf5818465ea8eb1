/*
 * Draws the waiting ring from the state of an animator. The controller rests in Idle, the Start
 * trigger moves it to WaitAnimation, and the end of that clip brings it back. After each animation
 * step the view shows the ring and copies the clip's progress into its fill, so it keeps no timer
 * of its own.
 */
#include "player/WaitIndicatorView.h"

#include <algorithm>
#include <memory>

#include "platform/anim/Animator.h"

namespace zt {

ControllerPtr WaitIndicatorView::controller() {
    static const ControllerPtr c = [] {
        auto controller = std::make_shared<AnimatorController>();
        controller->parameter("Start", ParameterType::trigger)
            .parameter("Speed", ParameterType::floatValue, 1);
        // 100 s at speed 1, so that a speed of 100 / d makes it last d seconds.
        controller->clip(std::make_shared<AnimationClip>("Idle", 1.0f, true));
        controller->clip(std::make_shared<AnimationClip>("WaitAnimation", 100.0f, false));
        AnimatorLayerDef& layer = controller->layer("Base");
        layer.defaultState = "Idle";
        AnimatorStateDef idle;
        idle.name = "Idle";
        idle.clip = "Idle";
        AnimatorStateDef wait;
        wait.name = "WaitAnimation";
        wait.clip = "WaitAnimation";
        // Speed scales this state alone. For a wait of 2 s it has to be 50, set by whoever pulls
        // the trigger.
        wait.speedParameter = "Speed";
        layer.states = {idle, wait};
        AnimatorTransition start;
        start.from = "Idle";
        start.to = "WaitAnimation";
        start.duration = 0;
        start.conditions = {{"Start", ConditionMode::ifTrue, 0}};
        AnimatorTransition done;
        done.from = "WaitAnimation";
        done.to = "Idle";
        done.duration = 0;
        // No condition is needed to leave: the state ends once the clip has played through.
        done.hasExitTime = true;
        done.exitTime = 1.0f;
        layer.transitions = {start, done};
        return ControllerPtr(controller);
    }();
    return c;
}

// Does nothing if the ring or the animator is missing. Outside the waiting state the ring is
// switched off and its fill is left as it was.
void WaitIndicatorView::onAfterAnimation() {
    ui::Image* image = ring.get();
    const Animator* anim = getComponent<Animator>();
    if (!image || !anim) return;
    const bool waiting = anim->currentStateName(0) == "WaitAnimation";
    image->enabled(waiting);
    if (waiting) image->fillAmount(std::clamp(anim->normalizedTime(0), 0.0f, 1.0f));
}

}  // namespace zt
