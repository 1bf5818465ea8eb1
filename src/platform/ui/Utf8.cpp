/*
 * Converts between byte strings and code points. Decoding advances by the length the shared
 * sequence reader reports, and encoding appends one code point at a time to a growing string.
 */
#include "platform/ui/Utf8.h"

#include "platform/core/Utf8.h"

namespace zt::ui {

namespace {
constexpr char32_t kReplacement = 0xFFFD;
}

std::u32string decodeUtf8(std::string_view text) {
    std::u32string out;
    // Each pass of the loop consumes at least one byte and adds one code point, so the byte count
    // is enough room.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        uint32_t codePoint = 0;
        const std::size_t length = utf8::sequenceAt(text, i, codePoint);
        if (length == 0) {  // one replacement per bad byte, then try again at the next one
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        out.push_back(codePoint);
        i += length;
    }
    return out;
}

void appendUtf8(std::string& out, char32_t cp) {
    // These values have no UTF-8 form, so they are swapped before the length is chosen; the
    // replacement then takes the three-byte branch.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        // U+00E9 becomes C3 A9: the top bits go into the lead byte, the low six into the
        // continuation byte.
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::string encodeUtf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t cp : text)
        appendUtf8(out, cp);
    return out;
}

std::size_t utf8Length(std::string_view text) {
    return decodeUtf8(text).size();
}

}  // namespace zt::ui
