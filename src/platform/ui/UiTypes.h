#pragma once
// Small value types shared by the UI toolkit.
#include <glm/glm.hpp>

namespace zt::ui {

/// An axis-aligned rectangle: lower-left corner and size.
struct Rect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;

    glm::vec2 min() const { return {x, y}; }
    glm::vec2 max() const { return {x + width, y + height}; }
    glm::vec2 size() const { return {width, height}; }
    glm::vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool contains(glm::vec2 p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

/// Where text (or a layout's children) sits inside its rectangle.
enum class TextAnchor : uint8_t {
    upperLeft,
    upperCenter,
    upperRight,
    middleLeft,
    middleCenter,
    middleRight,
    lowerLeft,
    lowerCenter,
    lowerRight
};

/// 0 left, 0.5 centre, 1 right.
inline float horizontalFraction(TextAnchor a) {
    return static_cast<float>(static_cast<int>(a) % 3) * 0.5f;
}
/// 1 upper, 0.5 middle, 0 lower.
inline float verticalFraction(TextAnchor a) {
    return 1.0f - static_cast<float>(static_cast<int>(a) / 3) * 0.5f;
}

enum class Axis : uint8_t { horizontal = 0, vertical = 1 };

using Color = glm::vec4;

}  // namespace zt::ui
