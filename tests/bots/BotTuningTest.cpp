// The bot tuning file: values over the defaults, and bad content reported and replaced by the defaults.
#include <gtest/gtest.h>

#include "bots/BotTuning.h"
#include "platform/core/Paths.h"
#include "support/LogCapture.h"

namespace zt {
namespace {

// Covers both kinds of gap: reactivityFactor is missing from an attack section that is present,
// while the chase section is missing altogether.
TEST(BotTuning, FileValuesOverrideAndMissingOnesKeepTheDefaults) {
    const BotTuning t = BotTuning::parse(R"({"seeAngle": 40, "attack": {"minReactivity": 0.25}})", "test");
    const BotTuning defaults;
    EXPECT_EQ(t.seeAngle, 40.0f);
    EXPECT_EQ(t.attackMinReactivity, 0.25f);
    EXPECT_EQ(t.attackReactivityFactor, defaults.attackReactivityFactor);
    EXPECT_EQ(t.chaseSpeedFactor, defaults.chaseSpeedFactor);
}

TEST(BotTuning, BadContentIsReportedAndKeepsTheDefaults) {
    const BotTuning defaults;
    struct Case {
        const char* text;
        const char* logged;
    };
    // The cases run from text that is no object at all, through a wrong type and numbers outside
    // their range, to a section given as a number.
    const Case cases[] = {
        {"[1, 2]", "not a JSON object"},
        {"{nonsense", "not a JSON object"},
        {R"({"seeAngle": "wide"})", "seeAngle is not a number"},
        {R"({"seeAngle": 0})", "out of range"},
        {R"({"attack": {"reactivityFactor": 0}})", "out of range"},  // the logarithm of the ratio is taken
        {R"({"wanderWP": {"mainProbability": 1.5}})", "out of range"},
        {R"({"chase": 3})", "'chase' is not an object"},
    };
    for (const Case& c : cases) {
        // A fresh capture for each case, so a message logged by an earlier one cannot satisfy this
        // check.
        test::LogCapture log;
        const BotTuning t = BotTuning::parse(c.text, "test");
        EXPECT_TRUE(log.contains(c.logged)) << c.text;
        EXPECT_EQ(t.seeAngle, defaults.seeAngle) << c.text;
        EXPECT_EQ(t.attackReactivityFactor, defaults.attackReactivityFactor) << c.text;
        EXPECT_EQ(t.wanderMainProbability, defaults.wanderMainProbability) << c.text;
        EXPECT_EQ(t.chaseSpeedFactor, defaults.chaseSpeedFactor) << c.text;
    }
}

// Reversed ends trade places instead of falling back to the defaults: 0.9 and 0.5 become a minimum
// of 0.5 and a maximum of 0.9. Each swapped pair logs one warning, hence two.
TEST(BotTuning, ReversedRangesAreSwapped) {
    test::LogCapture log;
    const BotTuning t = BotTuning::parse(
        R"({"wanderWP": {"minSpeedFactor": 0.9, "maxSpeedFactor": 0.5}, "lookAround": {"lookAroundDurationMin": 5, "lookAroundDurationMax": 2}})",
        "test");
    EXPECT_EQ(t.wanderMinSpeedFactor, 0.5f);
    EXPECT_EQ(t.wanderMaxSpeedFactor, 0.9f);
    EXPECT_EQ(t.lookAroundDurationMin, 2.0f);
    EXPECT_EQ(t.lookAroundDurationMax, 5.0f);
    EXPECT_EQ(log.warnings.size(), 2u);
}

// Whole structs are compared, so changing a built-in default without changing tuning/bot.json, or
// the reverse, fails here.
TEST(BotTuning, TheShippedFileMatchesTheBuiltInValuesAndAMissingFileFallsBackToThem) {
    test::LogCapture log;
    const BotTuning shipped = BotTuning::load(paths::content("tuning/bot.json"));
    // Checked before the missing file is loaded, because that load reports into the same capture.
    EXPECT_TRUE(log.warnings.empty()) << "the shipped file reads cleanly";
    EXPECT_EQ(shipped, BotTuning{});

    const BotTuning missing = BotTuning::load("/nonexistent/bot.json");
    EXPECT_TRUE(log.contains("cannot be read"));
    EXPECT_EQ(missing, BotTuning{});
}

}  // namespace
}  // namespace zt
