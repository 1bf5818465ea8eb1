// `zintar sim` with the master's own player: the autopilot plays it through the game's touch layout in a
// whole match, which ends by the rules with the player on Blue among nine bots and its kills and deaths
// on the scoreboard, and the same seed plays the same match again; --bots-only keeps the bots-only roster;
// --skill sets the bots' level; bad options are refused.
#include <gtest/gtest.h>

#include <CLI/CLI.hpp>
#include <algorithm>

#include "app/SimSetup.h"
#include "platform/core/World.h"
#include "player/PlayerAutopilot.h"

namespace zt {
namespace {

/// `zintar sim WORDS...` as the sim command reads it; throws CLI::ParseError for a refused line.
SimConfig simConfigOf(std::vector<std::string> words) {
    CLI::App cli;
    app::SimOptions options;
    app::addSimOptions(cli, options);
    std::reverse(words.begin(), words.end());  // CLI11 reads a word list from the back
    cli.parse(words);
    return options.simConfig();
}

SimResult playMatch(uint64_t* framesDriven = nullptr) {
    MatchSimulation sim(simConfigOf({"--map", "1", "--seed", "2"}));
    EXPECT_TRUE(sim.error().empty()) << sim.error();
    SimResult r = sim.finish();
    if (framesDriven)
        if (auto* pilot = World::findObjectOfType<PlayerAutopilot>()) *framesDriven = pilot->framesDriven();
    return r;
}

TEST(SimTest, TheAutopilotPlaysTheMastersPlayerOnBlueThroughAWholeMatch) {
    uint64_t framesDriven = 0;
    const SimResult r = playMatch(&framesDriven);
    ASSERT_TRUE(r.ended);

    ASSERT_EQ(r.fighters.size(), 10u);
    int players = 0, perTeam[2] = {0, 0}, kills[2] = {0, 0};
    for (const SimFighter& f : r.fighters) {
        ++perTeam[f.team];
        kills[f.team] += f.kills;
        if (f.type != "player") {
            EXPECT_EQ(f.type, "humanAI");
            continue;
        }
        ++players;
        EXPECT_EQ(f.team, 0) << "the master's own player fights on Blue";
        // It fights like a fair bot: a few kills at least (6 in this match when written, 0 before the
        // look and recoil were mended).
        EXPECT_GE(f.kills, 3) << "the player's kills";
    }
    EXPECT_EQ(players, 1);
    EXPECT_EQ(perTeam[0], 5);
    EXPECT_EQ(perTeam[1], 5);
    EXPECT_EQ(kills[0], r.score[0]);
    EXPECT_EQ(kills[1], r.score[1]);

    EXPECT_GT(framesDriven, r.frames / 2) << "the autopilot's fingers drove the match";

    // The same map and seed play the same match, the player's fingers included.
    const SimResult again = playMatch();
    EXPECT_EQ(again.frames, r.frames);
    EXPECT_EQ(again.score, r.score);
    ASSERT_EQ(again.fighters.size(), r.fighters.size());
    for (std::size_t i = 0; i < r.fighters.size(); ++i) {
        EXPECT_EQ(again.fighters[i].kills, r.fighters[i].kills) << r.fighters[i].nickname;
        EXPECT_EQ(again.fighters[i].deaths, r.fighters[i].deaths) << r.fighters[i].nickname;
    }
}

TEST(SimTest, BotsOnlyLeavesThePlayerOutAndBadOptionsAreRefused) {
    const SimConfig botsOnly = simConfigOf({"--bots-only", "--map", "2"});
    EXPECT_FALSE(botsOnly.playerPrefab);
    EXPECT_FALSE(botsOnly.extraMapContent);
    EXPECT_EQ(botsOnly.map, 2);
    EXPECT_TRUE(simConfigOf({}).playerPrefab);
    EXPECT_EQ(simConfigOf({}).skill, BotSkill::normal) << "Normal without --skill";
    EXPECT_EQ(simConfigOf({"--skill", "easy"}).skill, BotSkill::easy);
    EXPECT_EQ(simConfigOf({"--skill", "Hard"}).skill, BotSkill::hard);

    for (const auto& bad : std::vector<std::vector<std::string>>{
             {"--map", "3"}, {"--seed", "-1"}, {"--map", "one"}, {"--skill", "expert"}})
        EXPECT_THROW(simConfigOf(bad), CLI::ParseError) << bad[0] << " " << bad[1];
}

}  // namespace
}  // namespace zt
