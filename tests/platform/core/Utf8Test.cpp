// Showing outside text in a log line: what is escaped, what stands, and where it is cut.
#include <gtest/gtest.h>

#include "platform/core/Utf8.h"

namespace zt {
namespace {

TEST(Utf8EscapedForLog, ControlsAndBrokenBytesAreEscapedPrintableTextStands) {
    struct Case {
        std::string_view raw;
        std::size_t maxChars;
        std::string_view shown;
    };
    using namespace std::string_view_literals;
    const Case cases[] = {
        {"plain ✓ Ünï", 120, "plain ✓ Ünï"},
        {"a\nb\tc\rd\\e", 120, "a\\nb\\tc\\rd\\\\e"},
        {"\x1b[2J\x7f\0z"sv, 120, "\\u{1B}[2J\\u{7F}\\u{00}z"},
        {"\xc2\x9b"
         "31m",
         120, "\\u{9B}31m"},                                           // C1 CSI, valid UTF-8
        {"\xff\xfe ok \xe2\x9c", 120, "\\xFF\\xFE ok \\xE2\\x9C"},     // invalid, and a cut sequence
        {"\xc0\xaf \xed\xa0\x80", 120, "\\xC0\\xAF \\xED\\xA0\\x80"},  // overlong, surrogate
        {"✓✓✓✓✓", 2, "✓✓… (9 more bytes)"},                            // cut between code points
        {"abc", 3, "abc"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(utf8::escapedForLog(c.raw, c.maxChars), c.shown) << c.raw;
}

}  // namespace
}  // namespace zt
