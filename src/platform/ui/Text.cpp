/*
 * Turns a label's settings into glyph quads and keeps the result, so text is laid out again only
 * after something it depends on has changed. The shown size is worked out first; then it, the
 * font, the scale, the rectangle and the other settings form a key that is compared with the last
 * one. Drawing records the raster scale it was given before asking for the layout, and later
 * measurements go on using that scale.
 */
#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/render/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Utf8.h"

namespace zt::ui {

Font* Text::resolvedFont() {
    if (_font) return _font.get();
    return Font::defaultFont(_bold).get();
}

float Text::rasterScale() const {
    // Zero until the first draw; up to then the canvas's own scale stands in, or 1 without a
    // canvas.
    if (_layoutRasterScale > 0) return _layoutRasterScale;
    Canvas* c = canvas();
    return c ? c->scaleFactor() : 1.0f;
}

float Text::shownFontSize() const {
    const Canvas* c = canvas();
    const Canvas* root = c ? Canvas::rootOf(gameObject()) : nullptr;
    if (!root || root->renderMode() != RenderMode::screenSpaceOverlay) return _fontSize;
    const float pixelsPerUnit = rasterScale();
    if (pixelsPerUnit <= 0) return _fontSize;
    // With a floor of 12 points, 3 pixels per point and 0.5 pixels per unit, the floor is 12 * 3 /
    // 0.5 = 72 units, so a 40-unit text is laid out at 72.
    return std::max(_fontSize, _smallestPoints * Screen::pixelsPerPoint() / pixelsPerUnit);
}

const TextLayoutResult& Text::layout() {
    const float size = shownFontSize();
    LayoutKey key{_text,        resolvedFont(),          size,       rasterScale(),
                  _lineSpacing, rectTransform()->rect(), _alignment, _wrap};
    if (!_hasLayout || !(key == _key)) {
        TextSettings s;
        s.fontSize = size;
        s.rasterScale = key.rasterScale;
        s.rect = key.rect;
        s.alignment = _alignment;
        s.wrap = _wrap;
        s.lineSpacing = _lineSpacing;
        _layout = layoutText(resolvedFont(), decodeUtf8(_text), s);
        _key = std::move(key);
        _hasLayout = true;
    }
    return _layout;
}

float Text::preferredWidth() {
    return layout().preferredWidth;
}
float Text::preferredHeight() {
    return layout().preferredHeight;
}

void Text::populateMesh(MeshBuilder& b, const GraphicContext& context) {
    _layoutRasterScale = context.rasterScale;
    const TextLayoutResult& l = layout();
    Font* font = resolvedFont();
    const Color c = finalColor(context);
    if (font) {
        const auto& pages = font->pages();
        for (const GlyphQuad& q : l.quads) {
            if (q.page < 0 || static_cast<std::size_t>(q.page) >= pages.size()) continue;
            b.state(pages[static_cast<std::size_t>(q.page)], DrawMode::alphaMask);
            b.quad(q.min, q.max, q.uvMin, q.uvMax, c);
        }
    }
    // The layout has one caret position more than the text has code points, so an index equal to
    // the length is valid; -1 draws nothing.
    if (_caret >= 0 && static_cast<std::size_t>(_caret) < l.carets.size()) {
        // Blinks twice a second, in real time so a paused game still shows where typing goes.
        const bool on = std::fmod(Time::current().unscaledTime(), 1.0) < 0.5;
        if (on) {
            const glm::vec2 p = l.carets[static_cast<std::size_t>(_caret)];
            const float width = std::max(2.0f, _fontSize * 0.06f);
            b.state(Texture::white(), DrawMode::textured);
            b.quad({p.x, p.y - (l.lineHeight - l.ascender)}, {p.x + width, p.y + l.ascender}, {0, 0}, {1, 1},
                   c);
        }
    }
}

}  // namespace zt::ui
