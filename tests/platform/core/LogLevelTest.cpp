// Debug lines stay out of a player's log unless ZINTAR_LOG asks for them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Log.h"

namespace zt {
namespace {

/// Records what reaches the sink, with echo off, and puts the level back afterwards.
class LogLevelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The debug switch belongs to the log namespace and outlives the fixture, so its value is
        // saved here and put back in TearDown; otherwise a test that ends in debug would change
        // the next one.
        _before = log::debugEnabled();
        log::setEcho(false);
        log::setSink([this](log::Level level, std::string_view line) {
            seen.emplace_back((level == log::Level::debug     ? "debug "
                               : level == log::Level::warning ? "warn "
                                                              : "info ") +
                              std::string(line));
        });
    }
    void TearDown() override {
        // The sink lambda holds this, so it has to be detached before the fixture and its seen
        // vector are destroyed.
        log::setSink(nullptr);
        log::setEcho(true);
        log::debugEnabled(_before);
    }
    std::vector<std::string> seen;

  private:
    bool _before = false;
};

TEST_F(LogLevelTest, DebugLinesAreDroppedUntilTheLevelAsksForThem) {
    log::applyLevelSetting(nullptr);
    log::debug("remove character");
    log::info("launcher: joined a room");
    EXPECT_EQ(seen, (std::vector<std::string>{"info launcher: joined a room"}));

    log::applyLevelSetting("debug");
    log::debug("set kd id:{}", 7);
    EXPECT_EQ(seen.back(), "debug set kd id:7");

    // The level can also go back: this debug line is dropped, so the last entry is still the one
    // from the step before.
    log::applyLevelSetting("info");
    log::debug("260 26");
    EXPECT_EQ(seen.back(), "debug set kd id:7");
}

TEST_F(LogLevelTest, AnUnknownLevelIsReportedAndChangesNothing) {
    log::applyLevelSetting("debug");
    // The escape byte 0x1b comes out as a question mark, while the printable [31m after it stays
    // as text.
    log::applyLevelSetting("verbose\x1b[31m");
    EXPECT_TRUE(log::debugEnabled());
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(),
              "warn ZINTAR_LOG=\"verbose?[31m\" is not a log level (\"debug\" or \"info\"); keeping debug");
}

}  // namespace
}  // namespace zt
