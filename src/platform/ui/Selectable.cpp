/*
 * Keeps the state controls share: the list of enabled ones, a pressed flag, and a tint derived
 * from that flag and from interactability. Pointer events change just the flag; the colour follows
 * at the next refreshTint. The list is handed out by reference, so enabling or disabling a control
 * while looping over it can invalidate the iterators.
 */
#include "platform/ui/Selectable.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/ui/CanvasGroup.h"

namespace zt::ui {

namespace {
std::vector<Selectable*>& registry() {
    static std::vector<Selectable*> items;
    return items;
}
}  // namespace

const std::vector<Selectable*>& Selectable::all() {
    return registry();
}

void Selectable::onEnable() {
    auto& r = registry();
    if (std::find(r.begin(), r.end(), this) == r.end()) r.push_back(this);
}

void Selectable::onDisable() {
    std::erase(registry(), this);
    // Otherwise a control disabled while held would still count as pressed once enabled again.
    _pressed = false;
    refreshTint();
}

bool Selectable::isInteractable() const {
    return _interactable && isActiveAndEnabled() && CanvasGroup::effectiveInteractable(gameObject());
}

Graphic* Selectable::targetGraphic() const {
    if (Graphic* g = _targetGraphic.get()) return g;
    return gameObject() ? gameObject()->getComponent<Graphic>() : nullptr;
}

void Selectable::refreshTint() {
    Graphic* g = targetGraphic();
    if (!g) return;
    if (!isInteractable())
        g->tint(disabledColor);
    else if (_pressed)
        g->tint(pressedColor);
    else
        g->tint(normalColor);
}

void Selectable::onPointerDown(PointerEventData&) {
    if (isInteractable()) _pressed = true;
}

void Selectable::onPointerUp(PointerEventData&) {
    // Cleared without asking isInteractable, so a control switched off mid-press still lets go.
    _pressed = false;
}

}  // namespace zt::ui
