/*
 * Runs at most one tween at a time, remembered by its id, with 0 meaning none. Each start first
 * cancels the previous tween and, for an oscillation, puts the element back at its rest value
 * before reading a new one.
 */
#include "ui/Tweener.h"

#include "platform/core/GameObject.h"
#include "platform/tween/TweenSystem.h"
#include "platform/ui/RectTransform.h"

namespace zt {

void Tweener::onEnable() {
    if (playOnEnable) startTween({}, true);
}

void Tweener::stopCurrent() {
    if (_tween == 0) return;
    // Asked before cancel(), which ends the tween; only an oscillation still running needs its
    // rest value restored.
    const bool running = tween::isTweening(_tween);
    tween::cancel(_tween);
    _tween = 0;
    if (running && _oscillating) {
        // Back to where the oscillation started, so the next one bobs about the same place.
        if (type == tweenType::oscillatingTranslate) {
            if (auto* rt = getComponent<ui::RectTransform>()) rt->anchoredPosition3D(_rest);
        } else if (type == tweenType::oscillatingRotate) {
            gameObject()->localEulerAngles(_rest);
        }
    }
    _oscillating = false;
}

void Tweener::startTween(std::function<void()> endAction, bool open) {
    const glm::vec3 start = open ? from : to;
    const glm::vec3 end = open ? to : from;
    GameObject* go = gameObject();
    // Has to precede the reads of position and angles below, or a restart in mid-swing would take
    // the displaced value as the new rest.
    stopCurrent();
    switch (type) {
        case tweenType::scale: {
            go->localScale(start);
            _tween = tween::scale(go, end, duration).ease(easeType).onComplete(std::move(endAction)).id();
            return;
        }
        case tweenType::oscillatingTranslate: {
            auto* rt = getComponent<ui::RectTransform>();
            // Without a RectTransform no tween is created, so endAction is not run.
            if (!rt) return;
            const glm::vec3 p = rt->anchoredPosition3D();
            _rest = p;
            _oscillating = true;
            // From (10, 20) with `to` = (0, 5) the element swings between y 20 and y 25; `open`
            // plays no part here.
            _tween = tween::moveAnchored(rt, {p.x + to.x, p.y + to.y, 0.0f}, duration)
                         .ease(easeType)
                         .delay(delay)
                         .loop(TweenLoop::pingPong)
                         .onComplete(std::move(endAction))
                         .id();
            return;
        }
        case tweenType::oscillatingRotate: {
            _rest = go->localEulerAngles();
            _oscillating = true;
            _tween = tween::rotateLocal(go, end, duration)
                         .ease(easeType)
                         .delay(delay)
                         .loop(TweenLoop::pingPong)
                         .onComplete(std::move(endAction))
                         .id();
            return;
        }
    }
}

}  // namespace zt
