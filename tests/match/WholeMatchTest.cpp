// A whole offline match on each shipped arena, on the engine loop with a seeded random source: fighters
// kill each other until a team reaches 70 or the clock runs out, and everything the players see must
// add up at the end.
#include <gtest/gtest.h>

#include <numeric>

#include "match/GameConstants.h"
#include "match/InputPause.h"
#include "match/MatchTestWorld.h"
#include "match/PlayerStatUI.h"
#include "match/TeamScoreWriter.h"
#include "platform/ui/Text.h"

namespace zt {
namespace {

// Plays one complete match per arena number given as the test parameter, then audits what is left
// when it ends. A callback samples the respawn countdown and the info lines while the match runs,
// because neither can be seen any more at the end. After the match the room's score, the fighters'
// rows and the texts on screen are compared with one another, so a kill lost on the way to one of
// them shows up as a mismatch.
class WholeMatch : public ::testing::TestWithParam<int> {};

TEST_P(WholeMatch, RunsToItsEndWithScoresThatMatchTheScoreboard) {
    test::MatchTestOptions options;
    options.fighting = true;
    options.arena = GetParam();
    test::MatchTestWorld world(options);
    world.loadMatch();
    OnlineDeathmatchManager* match = world.match();
    ASSERT_NE(match, nullptr);

    bool sawCountdown = false;
    std::size_t mostLines = 0;
    // If matchDuration is the 600 s named in the message below, the limit is (600 + 5) * 30 =
    // 18150, which leaves the clock 5 s of slack before the run counts as stuck.
    const bool ended = world.runUntil(
        [&] {
            // The text counts only while its parent panel is active. rfind with position 0 is a
            // prefix test, so the number of seconds after the bracket doesn't matter.
            if (GameObject* panel = match->respawnText->gameObject()->parent(); panel->activeSelf())
                sawCountdown |= match->respawnText->text().rfind("Respawn (", 0) == 0;
            // Keeps the peak, since the table must be empty again by the final check.
            mostLines = std::max(mostLines, match->infoTable->childCount());
            return match->isMatchEnded;
        },
        static_cast<int>((OnlineDeathmatchManager::matchDuration + 5) * 30));
    ASSERT_TRUE(ended) << "the clock alone ends a match in 600 s";
    // Lines added by the last kills need their full display time; the extra 0.1 s puts the check
    // for an empty table past the expiry of the newest one.
    world.runFor(GameConstants::infoTextDuration + 0.1);

    const std::vector<int32_t> score = TeamScoreWriter::read(world.client->roomProperties(), 2);
    // Equality is deliberate: a team that went past the target would fail here unless the clock
    // had also run out.
    const bool byKills =
        score[0] == OnlineDeathmatchManager::killsTarget || score[1] == OnlineDeathmatchManager::killsTarget;
    EXPECT_TRUE(byKills || match->timer == 0) << score[0] << ":" << score[1];
    int totalKills = 0, totalDeaths = 0, mostDeaths = 0;
    for (int t = 0; t < 2; ++t) {
        int teamKills = 0;
        for (const auto& row : match->matchStats->stats[t]) {
            teamKills += row->kills();
            totalDeaths += row->deaths();
            mostDeaths = std::max(mostDeaths, row->deaths());
            EXPECT_EQ(row->ui->kills->text(), std::to_string(row->kills()));
        }
        EXPECT_EQ(score[t], teamKills) << "team " << t << ": the score is the kills its fighters made";
        EXPECT_EQ(match->scoreText[t]->text(), std::to_string(score[t]));
        totalKills += teamKills;
    }
    // Holds only if every death is credited to exactly one killer's row.
    EXPECT_EQ(totalKills, totalDeaths);
    EXPECT_GE(mostDeaths, 2) << "fighters died, respawned and died again";
    EXPECT_TRUE(sawCountdown) << "the local player died at least once and saw the countdown";
    EXPECT_GT(mostLines, 0u);
    EXPECT_EQ(match->infoTable->childCount(), 0u) << "every line vanished after 3 s";
    for (int t = 0; t < 2; ++t) {
        const auto& rows = match->matchStats->stats[t];
        // Starts at 1 to compare each row with the one above it; ties may stand in either order,
        // and an empty or single-row team passes.
        for (std::size_t i = 1; i < rows.size(); ++i)
            EXPECT_GE(rows[i - 1]->kills(), rows[i]->kills());
    }

    // The timer counts down, so the time played is the difference: 150 s left of 600 is reported
    // as 450 s.
    RecordProperty("final", std::to_string(score[0]) + ":" + std::to_string(score[1]) + " after " +
                                std::to_string(OnlineDeathmatchManager::matchDuration - match->timer) + " s");
    const int winner = OnlineDeathmatchManager::winnerOf(score);
    ui::Text* message = match->teamWonMessage->getComponentInChildren<ui::Text>();
    EXPECT_EQ(message->text(), GameConstants::teamName[winner] + " team won!");
    EXPECT_TRUE(match->StatsUI->activeSelf());
    EXPECT_TRUE(match->lobbyButton->activeSelf());
    EXPECT_TRUE(InputPause::paused);
    EXPECT_TRUE(world.fighters(CharacterType::humanAI).empty());
}

INSTANTIATE_TEST_SUITE_P(Arenas, WholeMatch, ::testing::Values(1, 2));

}  // namespace
}  // namespace zt
