/*
 * Makes a text fit by scaling its font first and cutting characters second, measuring again after
 * each change.
 */
#include "platform/ui/TextFit.h"

#include <algorithm>
#include <string>

#include "platform/ui/Text.h"
#include "platform/ui/Utf8.h"

namespace zt::ui {

bool shrinkToWidth(Text& text, float room, float smallestSize) {
    if (room <= 0) return false;
    // Width 200 in a room of 100 at size 40 gives 40 * 100 / 200 * 0.98 = 19.6; the 2% margin
    // absorbs glyph rounding.
    for (int pass = 0; pass < 3 && text.preferredWidth() > room && text.fontSize() > smallestSize; ++pass)
        text.fontSize(std::max(smallestSize, text.fontSize() * room / text.preferredWidth() * 0.98f));
    return text.preferredWidth() <= room;
}

void fitToWidthWithEllipsis(Text& text, float room, float smallestSize) {
    if (room <= 0 || shrinkToWidth(text, room, smallestSize)) return;
    std::u32string characters = decodeUtf8(text.text());
    while (!characters.empty() && text.preferredWidth() > room) {
        characters.pop_back();
        // Drops spaces left at the cut, so the ellipsis follows a word directly. If nothing fits,
        // the ellipsis alone remains.
        while (!characters.empty() && characters.back() == U' ')
            characters.pop_back();
        text.text(encodeUtf8(characters) + "\u2026");
    }
}

}  // namespace zt::ui
