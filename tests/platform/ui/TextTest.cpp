// Text measuring and layout, glyphs rasterised on demand, and UTF-8 repair.
#include <gtest/gtest.h>

#include "platform/ui/TextLayout.h"
#include "platform/ui/Utf8.h"
#include "support/Skip.h"

namespace zt::ui {
namespace {

TEST(Utf8Test, DecodesAndRepairsMalformedInput) {
    EXPECT_EQ(decodeUtf8("aé狼😀"), (std::u32string{U'a', U'é', U'狼', U'😀'}));
    const std::string bad = std::string("a\xC3") + "b" + "\xE2\x82" + "\xED\xA0\x80" + "\xC0\xAF" + "\xFF";
    const std::u32string repaired = decodeUtf8(bad);
    EXPECT_EQ(repaired.front(), U'a');
    EXPECT_EQ(repaired[1], 0xFFFDu);
    EXPECT_EQ(repaired[2], U'b');
    for (std::size_t i = 3; i < repaired.size(); ++i)
        EXPECT_EQ(repaired[i], 0xFFFDu) << i;
    EXPECT_EQ(encodeUtf8(decodeUtf8("Zoë 狼😀")), "Zoë 狼😀");
}

class FontTest : public ::testing::Test {
  protected:
    void SetUp() override {
        font = Font::defaultFont();
        if (!font) ZT_SKIP_FOR(Lack::fonts) << "DejaVu Sans is not installed";
    }
    TextLayoutResult lay(std::u32string_view s, Rect rect, TextAnchor a = TextAnchor::upperLeft,
                         bool wrap = true) {
        TextSettings t;
        t.fontSize = 40;
        t.rect = rect;
        t.alignment = a;
        t.wrap = wrap;
        return layoutText(font.get(), s, t);
    }
    FontPtr font;
};

TEST_F(FontTest, GlyphsAreRasterisedOnFirstUseOnly) {
    const std::size_t before = font->glyphCount();
    lay(U"Ωмλ", {0, 0, 1000, 100});
    const std::size_t after = font->glyphCount();
    EXPECT_GE(after, before + 3);
    lay(U"Ωмλ", {0, 0, 1000, 100});
    EXPECT_EQ(font->glyphCount(), after);
    const Font::Glyph& omega = font->glyph(U'Ω', 40);
    EXPECT_FALSE(omega.missing);
    EXPECT_GE(omega.page, 0);
    EXPECT_GT(omega.size.x, 10);
    // A character no installed face has still draws (the missing-glyph box) and is counted.
    const auto r = lay(U"\U0001F600", {0, 0, 1000, 100});
    EXPECT_EQ(r.missingGlyphs, font->glyph(U'\U0001F600', 40).missing ? 1 : 0);
}

TEST_F(FontTest, WrapsAtSpacesAndAlignsLines) {
    const auto oneLine = lay(U"alpha beta gamma", {0, 0, 5000, 100});
    EXPECT_EQ(oneLine.lines, 1);
    const float width = oneLine.preferredWidth;
    const auto wrapped = lay(U"alpha beta gamma", {0, 0, width * 0.6f, 500});
    EXPECT_EQ(wrapped.lines, 2);
    EXPECT_NEAR(wrapped.preferredWidth, width, 1e-3);  // the natural width does not change
    EXPECT_NEAR(wrapped.preferredHeight, oneLine.preferredHeight + wrapped.lineHeight, 1e-3);
    // "gamma" starts the second line at the left edge.
    EXPECT_NEAR(wrapped.carets[11].x, 0, 1e-3);
    EXPECT_LT(wrapped.carets[11].y, wrapped.carets[0].y);
    // A word longer than the line breaks between characters instead of overflowing.
    const auto longWord = lay(U"abcdefghijklmnopqrstuvwxyz", {0, 0, width * 0.3f, 500});
    EXPECT_GT(longWord.lines, 1);

    // Centre and right alignment move the line; lower alignment puts it at the bottom.
    const auto centred = lay(U"x", {0, 0, 1000, 100}, TextAnchor::middleCenter);
    const auto right = lay(U"x", {0, 0, 1000, 100}, TextAnchor::lowerRight);
    ASSERT_EQ(centred.quads.size(), 1u);
    EXPECT_NEAR((centred.quads[0].min.x + centred.quads[0].max.x) / 2, 500, 15);
    EXPECT_NEAR(right.quads[0].max.x, 1000, 6);
    EXPECT_LT(right.quads[0].min.y, centred.quads[0].min.y);
}

TEST_F(FontTest, GlyphSizeFollowsTheRasterScale) {
    TextSettings t;
    t.fontSize = 40;
    t.rect = {0, 0, 1000, 100};
    t.rasterScale = 0.5f;
    const auto small = layoutText(font.get(), U"H", t);
    t.rasterScale = 2.0f;
    const auto big = layoutText(font.get(), U"H", t);
    // Same size in element units, from bitmaps of 20 and 80 pixels.
    const float hs = small.quads[0].max.y - small.quads[0].min.y,
                hb = big.quads[0].max.y - big.quads[0].min.y;
    EXPECT_NEAR(hs, hb, 2.5);
    EXPECT_NE(small.quads[0].uvMax - small.quads[0].uvMin, big.quads[0].uvMax - big.quads[0].uvMin);
}

}  // namespace
}  // namespace zt::ui
