/*
 * Fetches the RectTransform as soon as a graphic is created, and looks up the element and root
 * canvas on demand.
 */
#include "platform/ui/Graphic.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"

namespace zt::ui {

void Graphic::onCreate() {
    RectTransform::of(gameObject());
}

RectTransform* Graphic::rectTransform() const {
    return gameObject() ? RectTransform::of(gameObject()) : nullptr;
}

Canvas* Graphic::canvas() const {
    return Canvas::rootOf(gameObject());
}

}  // namespace zt::ui
