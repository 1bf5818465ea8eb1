/*
 * Decodes UTF-8 strictly and uses that to render text for a log. The escaper asks the decoder for
 * the sequence at each position, then copies or escapes it; a zero length makes it escape a single
 * byte and try again at the next.
 */
#include "platform/core/Utf8.h"

#include <fmt/format.h>

namespace zt::utf8 {

// The caller must keep i below text.size(), as the lead byte is read unchecked; codePoint may hold
// a partial value when 0 is returned.
std::size_t sequenceAt(std::string_view text, std::size_t i, uint32_t& codePoint) {
    const auto byte = [&](std::size_t k) { return static_cast<uint8_t>(text[k]); };
    const uint8_t lead = byte(i);
    std::size_t length = 0;
    uint32_t min = 0;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    if ((lead & 0xe0) == 0xc0) {
        length = 2;
        codePoint = lead & 0x1f;
        min = 0x80;
    } else if ((lead & 0xf0) == 0xe0) {
        length = 3;
        codePoint = lead & 0x0f;
        min = 0x800;
    } else if ((lead & 0xf8) == 0xf0) {
        length = 4;
        codePoint = lead & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    if (i + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xc0) != 0x80) return 0;
        codePoint = (codePoint << 6) | (byte(i + k) & 0x3f);
    }
    // min rejects overlong forms: C0 AF is well shaped but decodes to 0x2F, below the 0x80 that
    // two bytes must reach.
    if (codePoint < min || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff)) return 0;
    return length;
}

std::string escapedForLog(std::string_view text, std::size_t maxChars) {
    std::string out;
    out.reserve(std::min(text.size(), maxChars * 4) + 16);
    std::size_t chars = 0;
    std::size_t i = 0;
    for (; i < text.size() && chars < maxChars; ++chars) {
        uint32_t codePoint = 0;
        const std::size_t length = sequenceAt(text, i, codePoint);
        if (length == 0) {
            out += fmt::format("\\x{:02X}", static_cast<uint8_t>(text[i]));
            // Advancing one byte, not the length the lead claimed, keeps a valid character that
            // follows a broken lead.
            ++i;
            continue;
        }
        if (codePoint == '\n')
            out += "\\n";
        else if (codePoint == '\t')
            out += "\\t";
        else if (codePoint == '\r')
            out += "\\r";
        else if (codePoint == '\\')
            out += "\\\\";
        else if (isControl(codePoint))
            out += fmt::format("\\u{{{:02X}}}", codePoint);
        else
            out.append(text.substr(i, length));
        i += length;
    }
    if (i < text.size()) out += fmt::format("… ({} more bytes)", text.size() - i);
    return out;
}

}  // namespace zt::utf8
