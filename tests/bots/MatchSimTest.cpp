// Whole matches on the real arenas: each ends by the rules (70 kills or the clock), its score is the
// kills of each team's fighters, two runs with the same seed give the same result, and perception as
// written gives the very same match as the fast queries the checks use.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "bots/AIHuman.h"
#include "bots/sim/MatchSimulation.h"
#include "match/GameConstants.h"
#include "support/TempDir.h"

namespace zt {
namespace {

// Runs whole matches without a display of their own and judges them by the SimResult that comes
// back. Most tests go through runMatchSimulation, which takes a SimConfig and returns a finished
// result; the skill test steps a MatchSimulation by hand to look at its bots midway. Comparisons
// between runs use the dumped JSON report, with wallSeconds removed first because it differs from
// run to run even when the match is the same.
nlohmann::ordered_json withoutWallTime(const SimResult& r) {
    nlohmann::ordered_json j = r.toJson();
    j.erase("wallSeconds");
    return j;
}

// The parameter is the map index that goes into SimConfig.
class WholeMatch : public ::testing::TestWithParam<int> {};

TEST_P(WholeMatch, EndsByTheRulesWithTheScoreOfItsFightersAndRepeatsForTheSameSeed) {
    const SimConfig config{.map = GetParam(), .seed = 3};
    const SimResult r = runMatchSimulation(config);
    ASSERT_TRUE(r.error.empty()) << r.error;
    ASSERT_TRUE(r.ended);
    if (r.end == "kills") {
        // Either team may reach 70, but a win by kills must come strictly before the 600 second
        // limit.
        EXPECT_TRUE(r.score[0] == 70 || r.score[1] == 70);
        EXPECT_LT(r.seconds, 600.0);
    } else {
        EXPECT_EQ(r.end, "clock");
        EXPECT_NEAR(r.seconds, 600.0, 1.0 / 30.0);
        EXPECT_LT(std::max(r.score[0], r.score[1]), 70);
    }
    // Index 1 needs strictly more kills: 52 to 70 gives 1, while 70 to 52 or an equal score gives
    // 0.
    EXPECT_EQ(r.winner, r.score[1] > r.score[0] ? 1 : 0);
    EXPECT_EQ(r.winnerText, GameConstants::teamName[static_cast<std::size_t>(r.winner)] + " team won!");

    ASSERT_EQ(r.fighters.size(), 10u) << "five bots a side";
    int kills[2] = {0, 0}, deaths[2] = {0, 0}, perTeam[2] = {0, 0};
    for (const SimFighter& f : r.fighters) {
        // The team number indexes these two-element arrays, so it has to be 0 or 1.
        kills[f.team] += f.kills;
        deaths[f.team] += f.deaths;
        ++perTeam[f.team];
        EXPECT_EQ(f.type, "humanAI");
    }
    EXPECT_EQ(perTeam[0], 5);
    EXPECT_EQ(perTeam[1], 5);
    EXPECT_EQ(kills[0], r.score[0]);
    EXPECT_EQ(kills[1], r.score[1]);
    // The indices cross over: at 70 to 52, team 1 has 70 deaths and team 0 has 52. A death without
    // an enemy kill would break the balance.
    EXPECT_EQ(deaths[1], r.score[0]) << "every kill is a death of the other team";
    EXPECT_EQ(deaths[0], r.score[1]);
    EXPECT_GT(r.shots, 0u);
    EXPECT_LE(r.hits, r.shots);
    EXPECT_LE(r.headshots, r.hits);
    EXPECT_TRUE(r.stuck.size() <= 2) << "bots were stuck " << r.stuck.size() << " times";

    // The same config object is passed again, so seed and map cannot differ between the runs.
    const SimResult again = runMatchSimulation(config);
    EXPECT_EQ(withoutWallTime(again).dump(), withoutWallTime(r).dump());
}

INSTANTIATE_TEST_SUITE_P(Maps, WholeMatch, ::testing::Values(1, 2));

TEST(MatchSim, NearlyBlindBotsPlayToTheClock) {
    // Bots that notice only what is dead ahead, never stand to fight and cannot shoot straight on the
    // move rarely kill: the match runs its 600 seconds.
    const test::TempDir dir("blind-bots");
    const std::filesystem::path file = dir / "tuning.json";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the simulation is given its path.
    std::ofstream(file) << R"({"seeAngle": 1, "shotSpread": 1000, "chaseAttackRangeRatio": 0})";
    const SimResult r = runMatchSimulation({.map = 1, .seed = 2, .tuningFile = file.string()});
    ASSERT_TRUE(r.ended);
    EXPECT_EQ(r.end, "clock");
    EXPECT_NEAR(r.seconds, 600.0, 1.0 / 30.0);
    EXPECT_LT(std::max(r.score[0], r.score[1]), 70);
    EXPECT_EQ(r.winner, r.score[1] > r.score[0] ? 1 : 0) << "a tie goes to Blue";
    // 600 seconds at 30 frames each is 18000, so 17960 to 18040 frames pass.
    EXPECT_NEAR(static_cast<double>(r.frames), 600.0 * 30.0, 40.0);
}

TEST(MatchSim, ExhaustivePerceptionPlaysTheSameMatchWithMoreRays) {
    for (int map : {1, 2}) {
        SimConfig config{.map = map, .seed = 5, .maxSeconds = 60};
        const SimResult fast = runMatchSimulation(config);
        // Only this flag changes between the two runs; map, seed and the 60 second cap stay equal.
        config.exhaustivePerception = true;
        const SimResult exhaustive = runMatchSimulation(config);
        EXPECT_EQ(withoutWallTime(exhaustive).dump(), withoutWallTime(fast).dump()) << "map " << map;
        // The ray counts are compared apart from the report, which has no field for them;
        // otherwise the equality above could not hold.
        EXPECT_LT(fast.perception.rays, exhaustive.perception.rays);
    }
}

TEST(MatchSim, TheSkillLevelReachesEveryBotAndTheReport) {
    MatchSimulation sim({.map = 2, .seed = 4, .skill = BotSkill::hard, .maxSeconds = 5});
    ASSERT_TRUE(sim.error().empty()) << sim.error();
    // A few frames are enough here, as the test reads the bots' level and not the outcome.
    for (int i = 0; i < 3; ++i)
        sim.step();
    ASSERT_EQ(sim.bots().size(), 10u);
    for (AIHuman* bot : sim.bots())
        EXPECT_EQ(bot->skill(), BotSkill::hard) << bot->nickname();
    EXPECT_EQ(sim.finish().toJson()["skill"], "Hard");
}

TEST(MatchSim, TenthBotGetsAGeneratedName) {
    std::vector<std::string> taken(GameConstants::casualNames.begin(), GameConstants::casualNames.end());
    EXPECT_EQ(generatedBotName(taken), "Tornik 2");
    taken.push_back("Tornik 2");
    // With "Tornik 2" taken as well, the next result uses another base name and not "Tornik 3".
    EXPECT_EQ(generatedBotName(taken), "Vaskel 2");
}

TEST(MatchSim, ReportsTheJsonFieldsInOrder) {
    SimResult r;
    // One fighter is needed so that the element 0 read below exists.
    r.fighters.push_back({1000, "Tornik", 0, 3, 1, "humanAI"});
    // ordered_json keeps insertion order, whereas plain nlohmann::json sorts its keys and would
    // hide the order tested here.
    const nlohmann::ordered_json j = r.toJson();
    std::vector<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"map", "seed", "skill", "end", "seconds", "score", "winner",
                                              "winnerText", "fighters", "shots", "hits", "headshots",
                                              "frames", "wallSeconds"}));
    std::vector<std::string> fighterKeys;
    for (auto it = j["fighters"][0].begin(); it != j["fighters"][0].end(); ++it)
        fighterKeys.push_back(it.key());
    EXPECT_EQ(fighterKeys, (std::vector<std::string>{"id", "nickname", "team", "kills", "deaths", "type"}));
}

}  // namespace
}  // namespace zt
