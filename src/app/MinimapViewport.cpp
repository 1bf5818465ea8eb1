#include "app/MinimapViewport.h"

#include <cmath>

#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/ui/Canvas.h"

namespace zt::app {

void MinimapViewport::apply() {
    Camera* cam = camera.get();
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    if (!cam || w <= 0 || h <= 0) return;
    // Without its canvas (a scene with no touch controls), a default screen canvas's units: the
    // reference resolution scaled by the width and height ratios evenly.
    const glm::vec2 reference = ui::Canvas::defaultReferenceResolution;
    const ui::Canvas* units = canvas.get();
    const float s = units ? units->scaleFactor() : std::sqrt(w / reference.x * (h / reference.y));
    const float x = topLeft.x * s, top = topLeft.y * s, size = side * s;
    cam->rect({x / w, (h - top - size) / h, size / w, size / h});
}

}  // namespace zt::app
