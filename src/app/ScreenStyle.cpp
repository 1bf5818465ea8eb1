/*
 * Builds the labels, buttons, round textures and canvases of the game's screens by calling the UI
 * toolkit and then applying the shared look. The element makers return the toolkit's own objects,
 * so callers can go on adjusting them. The disc textures are drawn in code, pixel by pixel, and
 * cached.
 */
#include "app/ScreenStyle.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"

namespace zt::app::style {

ui::Text* label(GameObject* parent, const std::string& name, const std::string& text, float size,
                ui::TextAnchor align, glm::vec2 anchorMin, glm::vec2 anchorMax, ui::Color colour) {
    ui::Text* t = ui::createText(parent, name, text, size, align, colour);
    t->rectTransform()->anchors(anchorMin, anchorMax);
    t->rectTransform()->offsetMin({0, 0});
    t->rectTransform()->offsetMax({0, 0});
    t->raycastTarget(false);
    return t;
}

ui::Button* button(GameObject* parent, const std::string& name, const std::string& text, glm::vec2 anchor,
                   glm::vec2 position, glm::vec2 size, std::function<void()> onClick, ui::Color colour) {
    ui::Button* b = ui::createButton(parent, name, text, std::move(onClick));
    ui::placeAt(b->gameObject(), anchor, position, size);
    if (auto* image = b->gameObject()->getComponent<ui::Image>()) image->color(colour);
    return b;
}

const ui::TexturePtr& disc(bool ring) {
    static const auto make = [](bool withRing) {
        constexpr int size = 128;
        std::vector<uint8_t> pixels(size * size * 4, 255);
        // For 128 pixels the centre is 63.5, between the two middle pixels, and the radius 62.5,
        // so the outermost rows and columns stay fully transparent.
        const float centre = (size - 1) * 0.5f, radius = size * 0.5f - 1.5f;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const float d = std::hypot(static_cast<float>(x) - centre, static_cast<float>(y) - centre);
                float a = std::clamp(radius - d, 0.0f, 1.0f);  // one pixel of soft edge
                // In the ring, pixels farther out than 55.5 keep their alpha and the rest drop to
                // 0.35, stored as 89.
                if (withRing) a *= d > radius - 7.0f ? 1.0f : 0.35f;
                pixels[static_cast<std::size_t>((y * size + x) * 4 + 3)] = static_cast<uint8_t>(a * 255.0f);
            }
        return ui::Texture::fromRgba(size, size, std::move(pixels));
    };
    // The first call builds both textures, whichever is asked for; later calls return references
    // to the same two.
    static const ui::TexturePtr plain = make(false), ringed = make(true);
    return ring ? ringed : plain;
}

GameObject* canvas(const std::string& name, int sortingOrder) {
    return ui::createCanvas(name, ui::RenderMode::screenSpaceOverlay, sortingOrder);
}

}  // namespace zt::app::style
