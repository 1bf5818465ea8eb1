#include "weapons/HudTextures.h"

#include <algorithm>
#include <cmath>

namespace zt::hud {

ui::TexturePtr paint(int size, const PixelFn& fn) {
    std::vector<uint8_t> pixels(static_cast<std::size_t>(size * size * 4));
    const float n = static_cast<float>(size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / n * 2 - 1;
            const float v = 1 - (static_cast<float>(y) + 0.5f) / n * 2;  // rows from the top
            const glm::vec4 c = glm::clamp(fn(u, v), glm::vec4(0), glm::vec4(1));
            const std::size_t i = static_cast<std::size_t>((y * size + x) * 4);
            for (int k = 0; k < 4; ++k)
                pixels[i + static_cast<std::size_t>(k)] = static_cast<uint8_t>(c[k] * 255.0f + 0.5f);
        }
    return ui::Texture::fromRgba(size, size, std::move(pixels));
}

float smoothEdge(float distance, float width) {
    return glm::clamp(0.5f - distance / width, 0.0f, 1.0f);
}

const ui::TexturePtr& scopeTexture() {
    static const ui::TexturePtr t = paint(512, [](float u, float v) {
        constexpr float lens = 0.96f;
        const float r = std::sqrt(u * u + v * v);
        // 1 in the lens, so black is 0 there.
        float black = 1.0f - smoothEdge(r - lens, 0.01f);
        const float line = 0.004f;
        const bool reticle = r < lens && ((std::abs(u) < line && std::abs(v) > 0.04f) ||
                                          (std::abs(v) < line && std::abs(u) > 0.04f));
        if (reticle) black = 1.0f;
        // Darkening towards the rim only, so the middle of the view stays clear.
        const float vignette = glm::clamp((r - 0.8f) / (lens - 0.8f), 0.0f, 1.0f) * 0.5f;
        return glm::vec4(0, 0, 0, std::max(black, vignette));
    });
    return t;
}

const ui::TexturePtr& ringTexture() {
    static const ui::TexturePtr t = paint(128, [](float u, float v) {
        const float r = std::sqrt(u * u + v * v);
        return glm::vec4(1, 1, 1, smoothEdge(std::abs(r - 0.85f) - 0.08f, 0.03f));
    });
    return t;
}

const ui::TexturePtr& hitMarkerTexture() {
    static const ui::TexturePtr t = paint(64, [](float u, float v) {
        const float d1 = std::abs(u - v) / std::sqrt(2.0f), d2 = std::abs(u + v) / std::sqrt(2.0f);
        const float r = std::sqrt(u * u + v * v);
        const float stroke = smoothEdge(std::min(d1, d2) - 0.06f, 0.04f);
        return glm::vec4(1, 1, 1, r > 0.35f && r < 0.95f ? stroke : 0.0f);
    });
    return t;
}

namespace {

/// Signed distance from p to the line through a and b (negative on the left of a -> b).
float sideOf(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
    const glm::vec2 d = glm::normalize(b - a);
    return (p.x - a.x) * d.y - (p.y - a.y) * d.x;
}

}  // namespace

const ui::TexturePtr& arrowTexture() {
    static const ui::TexturePtr t = paint(128, [](float u, float v) {
        // A chevron: tip at the top, two barbs, the back notched up towards the tip: inside both outer
        // edges, and above the notch's ridge (above either of its two edges).
        const glm::vec2 p(u, v), tip(0, 0.92f), left(-0.85f, -0.7f), right(0.85f, -0.7f), notch(0, -0.2f);
        const float outer = std::max(sideOf(p, right, tip), sideOf(p, tip, left));
        const float aboveNotch = std::min(sideOf(p, left, notch), sideOf(p, notch, right));
        return glm::vec4(1, 1, 1, smoothEdge(std::max(outer, aboveNotch), 0.03f));
    });
    return t;
}

}  // namespace zt::hud
