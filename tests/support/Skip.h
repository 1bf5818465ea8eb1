#pragma once
// The one way a test skips: for something this machine lacks, named by its kind. Every test program's
// main (TestMain.cpp) checks each skip against ZINTAR_EXPECTED_SKIPS: unset, a skip is a skip (a
// developer's machine without a display); set (CI sets it to what its machine really lacks, "none" for
// nothing), a skip of any other kind, or one that names no kind, fails the test, so a runner that lost
// its GL or its fonts cannot pass by running less.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace zt::test {

/// What a machine may lack. The word in brackets is what ZINTAR_EXPECTED_SKIPS lists.
enum class Lack {
    gl,     ///< "gl": no GL window or context can be made
    fonts,  ///< "fonts": the DejaVu fonts are not installed
    build,  ///< "build": a program the test starts was not built
    /// "browser": no headless Chromium for the page's tests (tests/web, whose skips ./run checks)
    browser,
};

constexpr std::string_view lackName(Lack lack) {
    switch (lack) {
        case Lack::gl:
            return "gl";
        case Lack::fonts:
            return "fonts";
        case Lack::build:
            return "build";
        case Lack::browser:
            return "browser";
    }
    return "?";
}

/// The tag a skip's message starts with, "[lacks gl] ".
inline std::string lackTag(Lack lack) {
    return "[lacks " + std::string(lackName(lack)) + "] ";
}

}  // namespace zt::test

/// Skips the running test for a lack of this machine: `ZT_SKIP_FOR(Lack::gl) << why;`. Like GTEST_SKIP,
/// it returns from the function it is written in.
#define ZT_SKIP_FOR(lack) GTEST_SKIP() << ::zt::test::lackTag(::zt::test::lack)
