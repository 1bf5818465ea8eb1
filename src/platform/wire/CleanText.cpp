/*
 * Copies text one code point at a time, keeping the original bytes of what passes, until the limit
 * or the end is reached.
 */
#include "platform/wire/CleanText.h"

#include <algorithm>

#include "platform/core/Utf8.h"

namespace zt::net {

std::string cleanText(std::string_view text, std::size_t maxChars) {
    std::string out;
    out.reserve(std::min(text.size(), maxChars * 4));
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size() && chars < maxChars;) {
        uint32_t codePoint = 0;
        const std::size_t length = utf8::sequenceAt(text, i, codePoint);
        if (length == 0) {
            ++i;
            continue;
        }
        if (!utf8::isControl(codePoint)) {
            out.append(text.substr(i, length));
            // Only kept characters count, so dropped bytes and controls use up none of maxChars.
            ++chars;
        }
        i += length;
    }
    return out;
}

}  // namespace zt::net
