#include "player/FloatingJoystick.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/ui/UiSystem.h"

namespace zt {

namespace {

/// The point nearest to `p` at which a rectangle of half size `half` lies inside `zone`; the zone's
/// centre along an axis on which the rectangle is larger than the zone.
glm::vec2 insideZone(const ui::Rect& zone, glm::vec2 half, glm::vec2 p) {
    glm::vec2 out;
    for (int axis = 0; axis < 2; ++axis) {
        const float lo = zone.min()[axis] + half[axis];
        const float hi = zone.max()[axis] - half[axis];
        out[axis] = lo <= hi ? std::clamp(p[axis], lo, hi) : zone.center()[axis];
    }
    return out;
}

}  // namespace

void FloatingJoystick::onCreate() {
    showBackground(false);
}

void FloatingJoystick::onDisable() {
    // A stick switched off mid-drag never hears the pointer go up: let go now.
    _pointerId = -1;
    _input = glm::vec2(0);
    showBackground(false);
}

void FloatingJoystick::showBackground(bool value) {
    if (ui::RectTransform* bg = background.get())
        if (bg->gameObject()->activeSelf() != value) bg->gameObject()->setActive(value);
}

void FloatingJoystick::onPointerDown(ui::PointerEventData& event) {
    if (_pointerId >= 0) return;  // one finger drives the stick
    _pointerId = event.pointerId;
    _centre = event.position;
    _input = glm::vec2(0);
    if (ui::RectTransform* bg = background.get()) {
        // Centre the background on the finger, in its parent's space, as far as the parent's rectangle
        // (the stick's zone) lets it: a thumb landing near the zone's edge would otherwise put part of
        // the ring over whatever lies beyond. The input still counts from where the finger went down.
        if (ui::RectTransform* parent = bg->parentRect()) {
            parent->refreshChain();
            glm::vec2 local;
            if (ui::UiSystem::screenPointToLocal(*parent, event.position, local)) {
                const glm::vec2 centreNow =
                    glm::vec2(bg->gameObject()->localPosition()) + bg->rect().center();
                const glm::vec2 target = insideZone(parent->rect(), bg->rect().size() * 0.5f, local);
                bg->anchoredPosition(bg->anchoredPosition() + (target - centreNow));
            }
        }
        showBackground(true);
    }
    if (ui::RectTransform* h = handle.get()) h->anchoredPosition(glm::vec2(0));
}

void FloatingJoystick::onInitializePotentialDrag(ui::PointerEventData& event) {
    event.useDragThreshold = false;
}

void FloatingJoystick::onDrag(ui::PointerEventData& event) {
    if (event.pointerId != _pointerId) return;
    ui::RectTransform* bg = background.get();
    if (!bg) return;
    // Half the background's width on screen, in pixels.
    glm::vec3 corners[4];
    bg->worldCorners(corners);
    const float h = glm::length(corners[3] - corners[0]) * 0.5f;
    if (h <= 0) return;
    const glm::vec2 d = (event.position - _centre) * sensitivity;
    _input = glm::length(d) > h ? glm::normalize(d) : d / h;
    if (ui::RectTransform* hd = handle.get())
        hd->anchoredPosition(_input * (bg->rect().width * 0.5f) * handleRange);
}

void FloatingJoystick::onPointerUp(ui::PointerEventData& event) {
    if (event.pointerId != _pointerId) return;
    _pointerId = -1;
    _input = glm::vec2(0);
    showBackground(false);
    if (ui::RectTransform* h = handle.get()) h->anchoredPosition(glm::vec2(0));
}

}  // namespace zt
