#pragma once
// Lays out a run of text in a rectangle: line breaks at '\n', word wrapping at the rectangle's width
// (a word longer than a line is broken between characters), alignment, line spacing. Sizes are in the
// element's units; glyphs come from the font at `fontSize * rasterScale` pixels, so text stays sharp
// whatever the canvas scale.
#include <glm/glm.hpp>
#include <string_view>
#include <vector>

#include "platform/ui/Font.h"
#include "platform/ui/UiTypes.h"

namespace zt::ui {

struct TextSettings {
    float fontSize = 40;
    float rasterScale = 1;  ///< screen pixels per element unit
    Rect rect;
    TextAnchor alignment = TextAnchor::upperLeft;
    bool wrap = true;
    float lineSpacing = 1;
};

struct GlyphQuad {
    glm::vec2 min{0}, max{0};  ///< element units
    glm::vec2 uvMin{0}, uvMax{0};
    int page = 0;
};

struct TextLayoutResult {
    std::vector<GlyphQuad> quads;
    /// Pen position (x, baseline y) before each code point, and one more after the last.
    std::vector<glm::vec2> carets;
    float lineHeight = 0;
    float ascender = 0;
    /// Width of the widest line without wrapping, and the height of all lines as laid out.
    float preferredWidth = 0;
    float preferredHeight = 0;
    int lines = 0;
    int missingGlyphs = 0;
};

TextLayoutResult layoutText(Font* font, std::u32string_view text, const TextSettings& settings);

}  // namespace zt::ui
