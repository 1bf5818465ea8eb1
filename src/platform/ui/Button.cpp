/*
 * Pointer clicks and clicks from code pass the same interactable check before onClick fires.
 */
#include "platform/ui/Button.h"

namespace zt::ui {

void Button::onPointerClick(PointerEventData&) {
    click();
}

void Button::click() {
    if (isInteractable()) onClick.emit();
}

}  // namespace zt::ui
