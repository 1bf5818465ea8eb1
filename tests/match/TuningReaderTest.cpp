// The reader under the bot and player tuning files: what it takes, what it refuses, and the one log line
// a refusal gets.
#include <gtest/gtest.h>

#include "match/TuningReader.h"
#include "support/LogCapture.h"

namespace zt {
namespace {

TEST(TuningReader, TakesGoodValuesAndKeepsTheBuiltInOneForEachBadValueWithALineNamingFileAndField) {
    struct Case {
        const char* text;
        float number;        // what "g.n" (from 0 to 10, 0 itself refused) reads as, built-in 5
        bool flag;           // what "g.f" reads as, built-in true
        const char* logged;  // the whole log line, or "" for none
    };
    const Case cases[] = {
        {R"({"g": {"n": 10, "f": false}})", 10, false, ""},
        {R"({"g": {"n": 0.5}, "other": 3})", 0.5f, true, ""},
        {R"({"g": {"n": 0}})", 5, true, "test tuning t.json: g.n = 0 is out of range; keeping 5"},
        {R"({"g": {"n": 10.5}})", 5, true, "test tuning t.json: g.n = 10.5 is out of range; keeping 5"},
        // Beyond what a float holds: refused as it stands, never narrowed first.
        {R"({"g": {"n": 1e300}})", 5, true, "test tuning t.json: g.n = 1e+300 is out of range; keeping 5"},
        {R"({"g": {"n": "7"}})", 5, true, "test tuning t.json: g.n is not a number; keeping 5"},
        {R"({"g": {"f": 1}})", 5, true, "test tuning t.json: g.f is not true or false; keeping true"},
        // A group that is not an object is reported once, not once per value read from it.
        {R"({"g": [1, 2]})", 5, true,
         "test tuning t.json: 'g' is not an object; keeping its built-in values"},
        {R"([{"g": {"n": 1}}])", 5, true, "test tuning t.json: not a JSON object; using the built-in values"},
    };
    for (const Case& c : cases) {
        test::LogCapture log;
        TuningReader reader("test tuning", "t.json", c.text);
        float number = 5;
        bool flag = true;
        reader.number("g", "n", number, 0, 10, true);
        reader.flag("g", "f", flag);
        reader.number("g", "m", number, 0, 10);  // absent: quietly kept
        EXPECT_EQ(number, c.number) << c.text;
        EXPECT_EQ(flag, c.flag) << c.text;
        if (*c.logged) {
            ASSERT_EQ(log.warnings.size(), 1u) << c.text;
            EXPECT_NE(log.warnings[0].find(c.logged), std::string::npos) << log.warnings[0];
        } else {
            EXPECT_TRUE(log.warnings.empty()) << c.text;
        }
    }

    // Top-level values, an inclusive lower bound, and a file that cannot be read.
    test::LogCapture log;
    TuningReader top("test tuning", "t.json", R"({"n": 0})");
    float n = 5;
    top.number("", "n", n, 0, 10);
    EXPECT_EQ(n, 0.0f);
    const Result<std::string> unread = TuningReader::readFile("/nonexistent/t.json");
    EXPECT_FALSE(unread);
    TuningReader missing("test tuning", "/nonexistent/t.json", unread);
    missing.number("", "n", n, 0, 10);
    EXPECT_EQ(n, 0.0f);
    ASSERT_EQ(log.warnings.size(), 1u);
    EXPECT_NE(
        log.warnings[0].find("test tuning /nonexistent/t.json: cannot be read; using the built-in values"),
        std::string::npos);
}

}  // namespace
}  // namespace zt
