// The main of every test program: GoogleTest's, with the skip check of support/Skip.h.
//
// CTest counts a test as skipped only when its output holds the marker printed here for an expected
// skip (the SKIP_REGULAR_EXPRESSION of zintar_tests), not GoogleTest's own "[  SKIPPED ]", so a skip
// that is not expected shows as what it is, a failure, even where no test is running to fail (a skip
// in a suite's or an environment's set-up), through the exit code.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "support/Skip.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

constexpr const char* kVariable = "ZINTAR_EXPECTED_SKIPS";
constexpr zt::test::Lack kLacks[] = {zt::test::Lack::gl, zt::test::Lack::fonts, zt::test::Lack::build,
                                     zt::test::Lack::browser};

/// The kinds of skip the machine expects, or nullopt when the variable is unset (any skip is a skip).
/// Words are separated by commas or spaces; "none" expects nothing. False from `ok` on an unknown word.
std::optional<std::set<std::string>> expectedSkips(bool& ok, std::string& why) {
    ok = true;
    const char* value = std::getenv(kVariable);
    if (!value) return std::nullopt;
    std::string words = value;
    for (char& c : words)
        if (c == ',') c = ' ';
    std::set<std::string> kinds;
    std::istringstream in(words);
    for (std::string word; in >> word;) {
        bool known = word == "none";
        for (const zt::test::Lack lack : kLacks)
            known = known || word == zt::test::lackName(lack);
        if (!known) {
            ok = false;
            why = "unknown kind \"" + word + "\"";
            continue;
        }
        if (word != "none") kinds.insert(word);
    }
    return kinds;
}

/// The kind a skip's message names ("gl" for "[lacks gl] ..."), or "" for an untagged skip.
std::string kindOf(const std::string& message) {
    const std::string open = "[lacks ";
    const auto start = message.find(open);
    if (start == std::string::npos) return "";
    const auto end = message.find(']', start);
    if (end == std::string::npos) return "";
    return message.substr(start + open.size(), end - start - open.size());
}

class SkipCheck : public ::testing::EmptyTestEventListener {
  public:
    explicit SkipCheck(std::optional<std::set<std::string>> expected) : _expected(std::move(expected)) {}

    /// Whether any skip that the machine does not expect happened, inside a test or outside one.
    bool anyUnexpected() const { return _anyUnexpected; }

    void OnTestStart(const ::testing::TestInfo&) override { _inTest.clear(); }

    void OnTestPartResult(const ::testing::TestPartResult& result) override {
        if (!result.skipped()) return;
        const std::string kind = kindOf(result.message());
        if (!_expected || (!kind.empty() && _expected->count(kind))) {
            std::printf("[expected skip] %s\n", kind.empty() ? "(no kind named)" : kind.c_str());
            return;
        }
        _anyUnexpected = true;
        _inTest = kind.empty()
                      ? std::string("a skip that names no kind of lack (use ZT_SKIP_FOR)")
                      : "a skip for a lack of " + kind + ", which this machine is not expected to have";
        std::fprintf(stderr, "unexpected skip: %s (%s=\"%s\")\n", _inTest.c_str(), kVariable,
                     std::getenv(kVariable));
    }

    // Failures raised here belong to the test that is ending; the result printer, added before this
    // listener, hears OnTestEnd after it and reports the test as failed.
    void OnTestEnd(const ::testing::TestInfo&) override {
        if (_inTest.empty()) return;
        const std::string why = _inTest;
        _inTest.clear();
        ADD_FAILURE() << "unexpected skip: " << why << "; " << kVariable << "=\"" << std::getenv(kVariable)
                      << "\" lists what this machine may lack";
    }

  private:
    std::optional<std::set<std::string>> _expected;
    std::string _inTest;  ///< why the running test's skip is not expected, or ""
    bool _anyUnexpected = false;
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    bool ok = true;
    std::string why;
    auto expected = expectedSkips(ok, why);
    if (!ok) {
        std::fprintf(stderr, "%s: %s; the kinds are none, gl, fonts, build and browser\n", kVariable,
                     why.c_str());
        return 2;
    }
    auto* check = new SkipCheck(std::move(expected));  // the listener list owns it
    ::testing::UnitTest::GetInstance()->listeners().Append(check);
    const int status = RUN_ALL_TESTS();
#if defined(__SANITIZE_ADDRESS__)
    // The leak check runs here, while every thread the tests left (the GL driver's workers) idles,
    // rather than at exit, where it races their teardown and now and then crashes itself doing so.
    // What the tests leaked is as unreachable here as at exit.
    __lsan_do_leak_check();
#endif
    return status != 0 || check->anyUnexpected() ? 1 : 0;
}
