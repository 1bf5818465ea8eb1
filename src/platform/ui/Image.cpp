/*
 * Builds the mesh of a plain, partly filled or blurred image. populateMesh first fits the drawing
 * rectangle, then sets the builder's state, and only then emits geometry. Shapes are worked out in
 * a unit square with y up, and two small mappings turn each point into a position and a texture
 * coordinate, so a fill cuts the picture instead of squeezing it.
 */
#include "platform/ui/Image.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>

namespace zt::ui {

void Image::fillAmount(float value) {
    _fillAmount = std::clamp(value, 0.0f, 1.0f);
}

MaterialPtr Image::makeBlurMaterial(float alpha, float radius) {
    auto m = std::make_shared<Material>(blurShader, "UI Blur");
    m->setFloat("_Alpha", alpha);
    m->setFloat("_Radius", radius);
    return m;
}

Rect Image::drawRect() const {
    Rect r = rectTransform()->rect();
    if (_preserveAspect && _texture && r.width > 0 && r.height > 0) {
        // The aspect is that of the visible part of the texture, and the lower bound avoids
        // dividing by zero. A 200x100 texture shown whole in a 100x100 rectangle has aspect 2
        // against 1, so its height becomes 50 and y moves up by 25 to centre it.
        const float texAspect = (static_cast<float>(_texture->width()) * _uvRect.width) /
                                std::max(1e-6f, static_cast<float>(_texture->height()) * _uvRect.height);
        const float rectAspect = r.width / r.height;
        if (texAspect > rectAspect) {
            const float h = r.width / texAspect;
            r.y += (r.height - h) * 0.5f;
            r.height = h;
        } else {
            const float w = r.height * texAspect;
            r.x += (r.width - w) * 0.5f;
            r.width = w;
        }
    }
    return r;
}

void Image::populateMesh(MeshBuilder& b, const GraphicContext& context) {
    const Rect r = drawRect();
    const Color c = finalColor(context);
    // Only the blur shader changes the draw mode; an image with any other material is drawn as
    // plain textured.
    const bool blur = _material && _material->shader() == blurShader;
    b.state(blur ? Texture::white() : _texture, blur ? DrawMode::backdropBlur : DrawMode::textured,
            blur ? _material : nullptr);

    // Normalised point (u right, w up) inside the rectangle -> position and texture coordinates.
    auto pos = [&](glm::vec2 n) { return r.min() + n * r.size(); };
    auto tex = [&](glm::vec2 n) {
        // Texture v runs down while the unit square's y runs up, hence the flip: n.y = 1 maps to
        // the top of _uvRect.
        return glm::vec2(_uvRect.x + n.x * _uvRect.width, _uvRect.y + (1.0f - n.y) * _uvRect.height);
    };
    auto quadN = [&](glm::vec2 n0, glm::vec2 n1) {
        b.quad(pos(n0), pos(n1), tex({n0.x, n1.y}), tex({n1.x, n0.y}), c);
    };

    // A full fill takes the simple path, so the fill code below deals only with amounts strictly
    // between 0 and 1.
    if (_type == ImageType::simple || _fillAmount >= 1.0f) {
        quadN({0, 0}, {1, 1});
        return;
    }
    if (_fillAmount <= 0.0f) return;

    const float f = _fillAmount;
    const bool first = _fillOrigin == FillOrigin::origin0;
    switch (_fillMethod) {
        case FillMethod::horizontal:
            // Any origin other than origin0 counts as the far edge: a fill of 0.25 then covers x
            // from 0.75 to 1.
            quadN(first ? glm::vec2(0, 0) : glm::vec2(1 - f, 0), first ? glm::vec2(f, 1) : glm::vec2(1, 1));
            return;
        case FillMethod::vertical:
            quadN(first ? glm::vec2(0, 0) : glm::vec2(0, 1 - f), first ? glm::vec2(1, f) : glm::vec2(1, 1));
            return;
        case FillMethod::radial360: {
            // A pie from the centre: the swept part of the rectangle's outline, fanned from the centre.
            constexpr float startAngles[] = {-90.0f, 0.0f, 90.0f, 180.0f};
            const float start = startAngles[static_cast<int>(_fillOrigin)];
            // Angles grow anticlockwise from the right, so a clockwise sweep is negative.
            const float sweep = f * 360.0f * (_fillClockwise ? -1.0f : 1.0f);
            const glm::vec2 centre{0.5f, 0.5f};
            auto onEdge = [&](float degrees) {
                const float a = glm::radians(degrees);
                const glm::vec2 d{std::cos(a), std::sin(a)};
                // Scaling by the larger component pushes the point out to the square's outline: at
                // 45 degrees both components are about 0.707, which gives the corner (1, 1).
                return centre + d * (0.5f / std::max(std::abs(d.x), std::abs(d.y)));
            };
            std::vector<float> angles{start};
            const float end = start + sweep;
            // The rectangle's corners crossed on the way, in sweep order.
            const float step = _fillClockwise ? -90.0f : 90.0f;
            // Corners lie at odd multiples of 45 degrees because angles are measured in the unit
            // square, whatever the real shape. Starting at -90 clockwise, floor(-1.5) * 90 + 45
            // gives -135, the bottom-left corner. A fill of 0.25 ends at -180, so the angles are
            // -90, -135 and -180, making two triangles. Without the corner points, a triangle
            // would cut straight across the corner.
            float corner = _fillClockwise ? std::floor((start - 45.0f) / 90.0f) * 90.0f + 45.0f
                                          : std::ceil((start - 45.0f) / 90.0f) * 90.0f + 45.0f;
            if (corner == start) corner += step;
            for (int i = 0; i < 5; ++i, corner += step) {
                const bool inside = _fillClockwise ? corner > end : corner < end;
                if (!inside) break;
                angles.push_back(corner);
            }
            angles.push_back(end);
            for (std::size_t i = 0; i + 1 < angles.size(); ++i) {
                const glm::vec2 p0 = onEdge(angles[i]), p1 = onEdge(angles[i + 1]);
                b.triangle(pos(centre), pos(p0), pos(p1), tex(centre), tex(p0), tex(p1), c);
            }
            return;
        }
    }
}

}  // namespace zt::ui
