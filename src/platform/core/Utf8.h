#pragma once
// Reading UTF-8 one code point at a time, and showing text that came from outside (a damaged file, a
// peer) in a log line without letting its bytes act there.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zt::utf8 {

/// Length of the UTF-8 sequence starting at `text[i]`, with its code point in `codePoint`; 0 when it is
/// not valid (stray continuation byte, truncated, overlong, surrogate or beyond U+10FFFF).
std::size_t sequenceAt(std::string_view text, std::size_t i, uint32_t& codePoint);

/// C0 controls, DEL and C1 controls.
constexpr bool isControl(uint32_t codePoint) {
    return codePoint < 0x20 || (codePoint >= 0x7f && codePoint <= 0x9f);
}

/// `text` for a log line: valid printable UTF-8 as it stands, a control character as \n, \t, \r or
/// \u{XX}, a byte that is not valid UTF-8 as \xXX, a backslash as \\; cut after `maxChars` code points
/// with "…" and the count of bytes left out.
std::string escapedForLog(std::string_view text, std::size_t maxChars = 120);

}  // namespace zt::utf8
