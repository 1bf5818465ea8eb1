#pragma once
// Text from a member that other members will see (nicknames): valid UTF-8 only, no control
// characters, bounded in length.
#include <cstddef>
#include <string>
#include <string_view>

namespace zt::net {

/// `text` without control characters (C0, DEL, C1) and invalid UTF-8 bytes, cut to `maxChars` code
/// points.
std::string cleanText(std::string_view text, std::size_t maxChars);

}  // namespace zt::net
