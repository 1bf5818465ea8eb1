#include "player/FloatingJoystick.h"

#include "platform/core/GameObject.h"
#include "platform/ui/UiSystem.h"

namespace zt {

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
        // Centre the background on the finger, in its parent's space.
        if (ui::RectTransform* parent = bg->parentRect()) {
            parent->refreshChain();
            glm::vec2 local;
            if (ui::UiSystem::screenPointToLocal(*parent, event.position, local)) {
                const glm::vec2 centreNow =
                    glm::vec2(bg->gameObject()->localPosition()) + bg->rect().center();
                bg->anchoredPosition(bg->anchoredPosition() + (local - centreNow));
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
