/*
 * Turns code points into placed glyph quads and caret positions, keeping no state of its own
 * between calls. It measures the unwrapped width, splits the text into line ranges, measures each
 * range without its trailing spaces, then places glyphs line by line down from the top of the
 * aligned block. One advance function serves all these steps, so measuring, breaking and placing
 * agree.
 */
#include "platform/ui/TextLayout.h"

#include <algorithm>
#include <cmath>

namespace zt::ui {

namespace {
struct Line {
    std::size_t begin = 0, end = 0;  // code point range, end exclusive (without the break character)
    float width = 0;
};
bool isSpace(char32_t c) {
    return c == U' ' || c == U'\t' || c == 0x3000;
}
}  // namespace

TextLayoutResult layoutText(Font* font, std::u32string_view text, const TextSettings& s) {
    TextLayoutResult out;
    // Filled before the early return, so a caret index from 0 to text.size() is valid even without
    // a font.
    out.carets.assign(text.size() + 1, glm::vec2(0));
    if (!font || s.fontSize <= 0) return out;
    const float rasterScale = s.rasterScale > 0 ? s.rasterScale : 1.0f;
    const int px = std::max(1, static_cast<int>(std::lround(s.fontSize * rasterScale)));
    // Divides by the rounded pixel size, not the scale, so rounding does not alter the text's
    // size: 10 units at scale 1.25 rasterize at 13 pixels, each worth 10 / 13 units.
    const float unit = s.fontSize / static_cast<float>(px);  // element units per raster pixel
    const Font::Metrics m = font->metrics(px);
    out.lineHeight = m.lineHeight * unit * s.lineSpacing;
    out.ascender = m.ascender * unit;

    auto advanceOf = [&](std::size_t i) {
        float a = font->glyph(text[i], px).advance * unit;
        // Kerning with the next code point is part of this one's advance, so the pen needs no
        // separate correction.
        if (i + 1 < text.size()) a += font->kerning(text[i], text[i + 1], px) * unit;
        return a;
    };

    // Natural width (no wrapping) for the preferred size.
    {
        float w = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == U'\n') {
                out.preferredWidth = std::max(out.preferredWidth, w);
                w = 0;
                continue;
            }
            w += advanceOf(i);
        }
        // Covers the last line, which no '\n' closes. Trailing spaces count here, unlike in the
        // widths used for alignment.
        out.preferredWidth = std::max(out.preferredWidth, w);
    }

    // Break into lines.
    std::vector<Line> lines;
    const bool wrap = s.wrap && s.rect.width > 0;
    Line line;
    float pen = 0;
    std::size_t lastSpace = std::string::npos;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        if (c == U'\n') {
            line.end = i;
            line.width = pen;
            lines.push_back(line);
            line = Line{i + 1, i + 1, 0};
            pen = 0;
            lastSpace = std::string::npos;
            continue;
        }
        const float a = advanceOf(i);
        // The 0.01 keeps float rounding from wrapping a line that fits exactly. Requiring i >
        // line.begin gives each line at least one character, however narrow the rectangle, and
        // spaces may hang over the edge.
        if (wrap && pen + a > s.rect.width + 0.01f && i > line.begin && !isSpace(c)) {
            std::size_t breakAt = i;
            // Breaks after the last space, which stays on the old line. With advances of 1 and
            // width 4, "aa bb" overflows at the last b and breaks at index 3, giving "aa " and
            // "bb".
            if (lastSpace != std::string::npos && lastSpace > line.begin) breakAt = lastSpace + 1;
            line.end = breakAt;
            lines.push_back(line);
            line = Line{breakAt, breakAt, 0};
            pen = 0;
            lastSpace = std::string::npos;
            // Characters between the break and i have moved to the new line, so their advances are
            // counted again; i itself is added below.
            for (std::size_t k = breakAt; k < i; ++k)
                pen += advanceOf(k);
        }
        if (isSpace(c)) lastSpace = i;
        pen += a;
    }
    line.end = text.size();
    // Pushed even when empty, so there is at least one line and lines.size() - 1 below cannot wrap
    // around.
    lines.push_back(line);

    // Widths without trailing spaces (they do not count for alignment).
    for (Line& l : lines) {
        float w = 0, visible = 0;
        for (std::size_t i = l.begin; i < l.end; ++i) {
            w += advanceOf(i);
            if (!isSpace(text[i])) visible = w;
        }
        l.width = visible;
    }

    out.lines = static_cast<int>(lines.size());
    const float descent = -m.descender * unit;
    // Line spacing applies between baselines only: three lines of height 50 with ascender 40 and
    // descent 10 need 100 + 50 = 150.
    out.preferredHeight = out.lineHeight * static_cast<float>(lines.size() - 1) + out.ascender + descent;
    const float blockHeight = out.preferredHeight;
    const float vf = verticalFraction(s.alignment);
    // Top of the block: upper pins it to the top, lower to the bottom, middle centres it.
    const float top = s.rect.y + s.rect.height - (s.rect.height - blockHeight) * (1.0f - vf);
    const float hf = horizontalFraction(s.alignment);

    for (std::size_t li = 0; li < lines.size(); ++li) {
        const Line& l = lines[li];
        const float baseline = top - out.ascender - out.lineHeight * static_cast<float>(li);
        // A 60 unit line in a 100 unit rectangle starts at 20 when hf is 0.5. A line wider than
        // the rectangle makes the difference negative and sticks out to the left unless hf is 0.
        float x = s.rect.x + (s.rect.width - l.width) * hf;
        for (std::size_t i = l.begin; i < l.end; ++i) {
            out.carets[i] = {x, baseline};
            const Font::Glyph& g = font->glyph(text[i], px);
            if (g.missing) ++out.missingGlyphs;
            // A glyph without a page gets no quad but still moves the pen and has a caret
            // position.
            if (g.page >= 0) {
                GlyphQuad q;
                q.min = {x + g.bearing.x * unit, baseline + (g.bearing.y - g.size.y) * unit};
                q.max = {q.min.x + g.size.x * unit, q.min.y + g.size.y * unit};
                q.uvMin = g.uvMin;
                q.uvMax = g.uvMax;
                q.page = g.page;
                out.quads.push_back(q);
            }
            x += advanceOf(i);
        }
        // The caret after the line's last character (also where a '\n' starts the next line).
        if (l.end < out.carets.size()) out.carets[l.end] = {x, baseline};
    }
    return out;
}

}  // namespace zt::ui
