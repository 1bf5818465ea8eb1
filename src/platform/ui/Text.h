#pragma once
// A text label: UTF-8 text in a font (DejaVu Sans by default), size in canvas units, alignment inside
// its rectangle, colour, word wrapping and line spacing. Any code point the fonts on the system cover is
// drawn; others show the font's missing-glyph box.
//
// On a screen canvas no text is drawn smaller than minimumPoints window points (CSS pixels in the
// browser): a layout scaled down to a phone's small screen keeps its small print readable there.
#include <string>

#include "platform/ui/Font.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/TextLayout.h"

namespace zt::ui {

class Text : public Graphic {
  public:
    const std::string& text() const { return _text; }
    void text(std::string value) { _text = std::move(value); }
    float fontSize() const { return _fontSize; }
    void fontSize(float value) { _fontSize = value; }
    /// The size the text is laid out and drawn at: fontSize, or more where the screen would show it
    /// below minimumPoints.
    float shownFontSize() const;
    static constexpr float minimumPoints = 12.0f;
    /// This text's own floor, in points (minimumPoints unless set): a label that shrinks to fit a long
    /// value may go a little lower rather than run into its neighbour.
    float smallestPoints() const { return _smallestPoints; }
    void smallestPoints(float value) { _smallestPoints = value; }
    TextAnchor alignment() const { return _alignment; }
    void alignment(TextAnchor value) { _alignment = value; }
    bool wrap() const { return _wrap; }
    void wrap(bool value) { _wrap = value; }
    float lineSpacing() const { return _lineSpacing; }
    void lineSpacing(float value) { _lineSpacing = value; }
    bool bold() const { return _bold; }
    void bold(bool value) { _bold = value; }
    /// The font; null means DejaVu Sans (bold when bold() is set).
    const FontPtr& font() const { return _font; }
    void font(FontPtr value) { _font = std::move(value); }

    /// Size the text needs: its widest line, and its height when wrapped at the current width.
    float preferredWidth();
    float preferredHeight();
    /// The layout as last computed for the current settings (element units).
    const TextLayoutResult& layout();

    /// Caret drawn after this many code points (-1: none). Set by an input field while it has focus.
    int caret() const { return _caret; }
    void caret(int value) { _caret = value; }

    void populateMesh(MeshBuilder& builder, const GraphicContext& context) override;

  private:
    Font* resolvedFont();
    float rasterScale() const;
    struct LayoutKey {
        std::string text;
        const Font* font = nullptr;
        float fontSize = 0, rasterScale = 0, lineSpacing = 0;
        Rect rect;
        TextAnchor alignment{};
        bool wrap = false;
        bool operator==(const LayoutKey&) const = default;
    };

    std::string _text;
    float _fontSize = 40;
    float _smallestPoints = minimumPoints;
    TextAnchor _alignment = TextAnchor::upperLeft;
    bool _wrap = true;
    float _lineSpacing = 1;
    bool _bold = false;
    FontPtr _font;
    int _caret = -1;
    LayoutKey _key;
    bool _hasLayout = false;
    TextLayoutResult _layout;
    float _layoutRasterScale = 0;  // the scale the next layout uses (set while drawing)
};

}  // namespace zt::ui
