// The zintar command line: every command's good lines parse, a line with an unknown option, a value out
// of range or a missing value is refused with a one-line reason, the usage and exit code 2, and a game
// started without --seed draws a fresh seed.
#include <gtest/gtest.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/Command.h"
#include "app/PlayOptions.h"
#include "support/Skip.h"
#include "support/TempDir.h"

namespace zt {
namespace {

using Words = std::vector<std::string>;

// Serves the failure messages only. Words are set apart by one space and not quoted, and the empty
// line gives an empty string.
std::string joined(const Words& words) {
    std::string out;
    for (const auto& w : words)
        out += (out.empty() ? "" : " ") + w;
    return out;
}

TEST(CommandLineTest, GoodLinesOfEveryCommandParse) {
    // The first line is empty: a start without any word must parse too. The two room codes show a
    // dash and a space as separators.
    for (const Words& line :
         std::vector<Words>{{},
                            {"--headless", "--frames", "10", "--seed", "7", "--map", "2"},
                            {"--offline", "--fullscreen", "--width=1920", "--height", "1080"},
                            {"sim", "--map", "2", "--json", "--bots-only", "--seed", "0"},
                            {"--screenshot", "a.png", "--map", "1", "--frames", "5"},
                            {"walkthrough", "--out", "shots", "--fight", "5"},
                            {"--room", "abc-234", "--page", "https://example.test/zintar.html"},
                            {"client", "--private", "--start-after", "2.5", "--json"},
                            {"client", "--room", "ABC 234"}}) {
        const app::ParsedCommandLine parsed = app::parseCommandLine(line);
        EXPECT_TRUE(parsed.run) << "'" << joined(line) << "': " << parsed.text;
    }
}

TEST(CommandLineTest, BadLinesAreRefusedWithAReasonAndTheUsage) {
    struct Case {
        Words line;
        std::string reason;  // a part of the one-line reason
    };
    // 99999999999999999999 is above the largest 64-bit number, about 1.8e19, so it must be refused
    // and not wrapped to some smaller count. ABC0O1 has the six characters of a good code and is
    // still refused, so the right length alone does not pass.
    for (const Case& c : std::vector<Case>{
             {{"--bogus"}, "--bogus"},
             {{"--frames", "-5"}, "--frames"},
             {{"--frames", "99999999999999999999"}, "--frames"},
             {{"--frames"}, "--frames"},
             {{"--map", "3"}, "--map"},
             {{"--width", "100000"}, "--width"},
             {{"--seed", "-1"}, "--seed"},
             {{"bogus"}, "bogus"},
             {{"sim", "--map", "3"}, "--map"},
             {{"sim", "--seed", "x"}, "--seed"},
             {{"sim", "--fullscreen"}, "--fullscreen"},
             {{"--headless", "sim"}, "--headless"},
             {{"--screenshot", "a.png", "--frames", "0"}, "--frames"},
             {{"--screenshot", "a.png", "--headless"}, "--headless"},
             {{"walkthrough"}, "--out"},
             {{"--room", "ABC0O1"}, "is not a room code"},
             {{"client", "--room", "ABCD"}, "is not a room code"},
             {{"client", "--private", "--room", "ABC234"}, "excludes"},
             {{"client", "--private", "--start-after", "-1"}, "--start-after"},
         }) {
        const app::ParsedCommandLine parsed = app::parseCommandLine(c.line);
        const std::string what = "'" + joined(c.line) + "'";
        EXPECT_FALSE(parsed.run) << what;
        EXPECT_EQ(parsed.exitCode, 2) << what;
        // Without a line break find gives npos and substr keeps the whole text, so the checks
        // below also work on a reason that stands alone.
        const std::string firstLine = parsed.text.substr(0, parsed.text.find('\n'));
        // Searching backwards from position 0 can match at the very start only, so 0 means the
        // prefix is there and npos that it is not.
        EXPECT_EQ(firstLine.rfind("zintar: ", 0), 0u) << what << ": " << parsed.text;
        // The reason is sought in the first line and not in the whole text, because the usage
        // below may name the same option and would hide a reason that does not.
        EXPECT_NE(firstLine.find(c.reason), std::string::npos) << what << ": " << firstLine;
        EXPECT_NE(parsed.text.find("Usage:"), std::string::npos) << what << ": " << parsed.text;
    }
}

TEST(CommandLineTest, HelpListsTheCommandsAndEachCommandsOptions) {
    const app::ParsedCommandLine top = app::parseCommandLine({"--help"});
    EXPECT_FALSE(top.run);
    EXPECT_EQ(top.exitCode, 0);
    for (const char* word : {"sim", "walkthrough", "--screenshot", "--headless", "--seed"})
        EXPECT_NE(top.text.find(word), std::string::npos) << word << " in\n" << top.text;

    const app::ParsedCommandLine sim = app::parseCommandLine({"sim", "--help"});
    EXPECT_EQ(sim.exitCode, 0);
    EXPECT_NE(sim.text.find("--bots-only"), std::string::npos) << sim.text;
    EXPECT_EQ(sim.text.find("--fullscreen"), std::string::npos) << sim.text;
}

TEST(CommandLineTest, TheGameDrawsAFreshSeedUnlessOneIsGiven) {
    auto seedOf = [](Words words) {
        CLI::App cli;
        app::PlayOptions options;
        app::addPlayOptions(cli, options);
        // CLI11 takes a vector of arguments last word first, so {"--seed", "7"} has to go in as
        // {"7", "--seed"}. The words come by value, which keeps the reversal inside this call.
        std::reverse(words.begin(), words.end());
        cli.parse(words);
        return options.engineConfig().seed;
    };
    EXPECT_NE(seedOf({"--headless"}), seedOf({"--headless"})) << "two starts, two seeds";
    EXPECT_EQ(seedOf({"--seed", "7"}), 7u);
    // 0 is a seed like another and must not be read as no seed given.
    EXPECT_EQ(seedOf({"--seed", "0"}), 0u);
}

#ifdef ZINTAR_EXECUTABLE
TEST(CommandLineTest, TheExecutableExitsWithCodeTwoOnARefusedLine) {
    if (!std::filesystem::exists(ZINTAR_EXECUTABLE)) ZT_SKIP_FOR(Lack::build) << "zintar is not built";
    const test::TempDir dir("command-line");
    const auto err = dir / "stderr.txt";
    // --headless is a good option, so --bogus alone is what gets refused. The shell drops standard
    // output and sends standard error to the file, where the reason must arrive.
    const std::string command =
        std::string(ZINTAR_EXECUTABLE) + " --headless --bogus > /dev/null 2> " + err.string();
    const int status = std::system(command.c_str());
    // std::system returns a wait status and not the exit code; WEXITSTATUS has a meaning only
    // after WIFEXITED holds.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    std::ifstream in(err);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, "zintar: The following argument was not expected: --bogus");
}
#endif

}  // namespace
}  // namespace zt
