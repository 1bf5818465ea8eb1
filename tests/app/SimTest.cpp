// `zintar sim` with the master's own player: the autopilot plays it through the game's touch layout in a
// whole match, which ends by the rules with the player on Blue among nine bots and its kills and deaths
// on the scoreboard; --bots-only keeps the bots-only roster; bad options are refused.
#include <gtest/gtest.h>

#include <stdexcept>

#include "app/SimSetup.h"
#include "platform/core/World.h"
#include "player/PlayerAutopilot.h"

namespace zt {
namespace {

app::Args argsOf(std::vector<std::string> words) {
    std::vector<char*> argv;
    static std::string program = "zintar";
    argv.push_back(program.data());
    for (std::string& w : words)
        argv.push_back(w.data());
    return app::Args(static_cast<int>(argv.size()), argv.data());
}

TEST(SimTest, TheAutopilotPlaysTheMastersPlayerOnBlueThroughAWholeMatch) {
    MatchSimulation sim(app::simConfigFromArgs(argsOf({"sim", "--map", "1", "--seed", "2"})));
    ASSERT_TRUE(sim.error().empty()) << sim.error();
    const SimResult r = sim.finish();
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
        EXPECT_GT(f.kills + f.deaths, 0) << "the player took part in the fighting";
    }
    EXPECT_EQ(players, 1);
    EXPECT_EQ(perTeam[0], 5);
    EXPECT_EQ(perTeam[1], 5);
    EXPECT_EQ(kills[0], r.score[0]);
    EXPECT_EQ(kills[1], r.score[1]);

    auto* pilot = World::findObjectOfType<PlayerAutopilot>();
    ASSERT_NE(pilot, nullptr);
    EXPECT_GT(pilot->framesDriven(), r.frames / 2) << "the autopilot's fingers drove the match";
}

TEST(SimTest, BotsOnlyLeavesThePlayerOutAndBadOptionsAreRefused) {
    const SimConfig botsOnly = app::simConfigFromArgs(argsOf({"sim", "--bots-only", "--map", "2"}));
    EXPECT_FALSE(botsOnly.playerPrefab);
    EXPECT_FALSE(botsOnly.extraMapContent);
    EXPECT_EQ(botsOnly.map, 2);
    EXPECT_TRUE(app::simConfigFromArgs(argsOf({"sim"})).playerPrefab);

    for (const auto& bad : std::vector<std::vector<std::string>>{
             {"sim", "--map", "3"}, {"sim", "--seed", "-1"}, {"sim", "--map", "one"}})
        EXPECT_THROW(app::simConfigFromArgs(argsOf(bad)), std::invalid_argument) << bad[1] << " " << bad[2];
}

}  // namespace
}  // namespace zt
