#pragma once
// UTF-8 <-> code points, over the one sequence reader in platform/core/Utf8.h. Malformed input (stray
// continuation bytes, overlong forms, surrogates, values beyond U+10FFFF, cut-off sequences) decodes to
// U+FFFD, one per bad byte, so any byte string is safe to show.
#include <string>
#include <string_view>

namespace zt::ui {

std::u32string decodeUtf8(std::string_view text);
std::string encodeUtf8(std::u32string_view text);
void appendUtf8(std::string& out, char32_t codepoint);
/// Number of code points (after the same repair as decodeUtf8).
std::size_t utf8Length(std::string_view text);

}  // namespace zt::ui
