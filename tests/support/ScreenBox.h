#pragma once
// Screen rectangles of UI elements, for layout tests: where an element lands on screen, and whether two
// of them overlap or one holds the other.
#include <glm/glm.hpp>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace zt::test {

/// A screen rectangle in pixels, bottom-left origin.
struct Box {
    std::string name;
    glm::vec2 min{0}, max{0};
    bool overlaps(const Box& o) const {
        return min.x < o.max.x && o.min.x < max.x && min.y < o.max.y && o.min.y < max.y;
    }
    bool inside(const Box& o) const {
        return min.x >= o.min.x && min.y >= o.min.y && max.x <= o.max.x && max.y <= o.max.y;
    }
};

/// The screen rectangle of `o`'s RectTransform, named `name`; an empty box when it has none.
inline Box screenBox(GameObject* o, const std::string& name) {
    auto* rect = o ? o->getComponent<ui::RectTransform>() : nullptr;
    if (!rect) return {name};
    glm::vec3 c[4];
    rect->worldCorners(c);
    return {name, glm::vec2(c[0]), glm::vec2(c[2])};
}

}  // namespace zt::test
