// The match's rules that are plain arithmetic: clock and countdown texts, the winner, the soundtrack
// volume, and the scoreboard's sort.
#include <gtest/gtest.h>

#include "match/MatchStats.h"
#include "match/OnlineDeathmatchManager.h"

namespace zt {
namespace {

// Checks the manager's and the scoreboard's static functions with tables of inputs, without an
// engine, a room or a scene. The clock and the countdown treat fractions differently: the clock
// cuts them off, so 599.97 is "09:59", while the countdown rounds to the nearest second. The sort
// is checked through the row indices it returns.
TEST(MatchRules, TimerText) {
    struct Case {
        double seconds;
        const char* text;
    } cases[] = {{600, "10:00"},  {599.97, "09:59"}, {599.5, "09:59"},
                 {65.2, "01:05"}, {59.99, "00:59"},  {0, "00:00"}};
    for (const Case& c : cases)
        EXPECT_EQ(OnlineDeathmatchManager::timerString(c.seconds), c.text) << c.seconds;
}

// At 4.5 the text is still 5 and at 4.49 it is 4, so "Respawn (0)" shows while just under half a
// second remains.
TEST(MatchRules, RespawnCountdownRoundsHalvesAwayFromZero) {
    struct Case {
        double remaining;
        const char* text;
    } cases[] = {{5.0, "Respawn (5)"}, {4.6, "Respawn (5)"},  {4.5, "Respawn (5)"}, {4.49, "Respawn (4)"},
                 {0.5, "Respawn (1)"}, {0.49, "Respawn (0)"}, {0.01, "Respawn (0)"}};
    for (const Case& c : cases)
        EXPECT_EQ(OnlineDeathmatchManager::respawnString(c.remaining), c.text) << c.remaining;
}

TEST(MatchRules, WinnerIsTheHighestScoreAndTiesGoToTheLowerTeam) {
    struct Case {
        std::vector<int32_t> score;
        int winner;
    } cases[] = {{{70, 12}, 0}, {{12, 70}, 1}, {{0, 0}, 0}, {{33, 33}, 0}, {{0, 1}, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(OnlineDeathmatchManager::winnerOf(c.score), c.winner);
}

TEST(MatchRules, SoundtrackVolumeRisesFromTheThresholdToFull) {
    EXPECT_LT(OnlineDeathmatchManager::soundtrackVolume(59), 0.0f);  // below 59.5: no soundtrack
    EXPECT_NEAR(OnlineDeathmatchManager::soundtrackVolume(60), 1.0f / 21.0f, 1e-4f);
    EXPECT_NEAR(OnlineDeathmatchManager::soundtrackVolume(65), 1.0f - 5.0f / 10.5f, 1e-4f);
    EXPECT_FLOAT_EQ(OnlineDeathmatchManager::soundtrackVolume(70), 1.0f);
}

// ascendingOrder returns positions, not values, so the kills are read back through them.
std::vector<int> sortedKills(const std::vector<int>& kills) {
    std::vector<int> out;
    for (std::size_t i : MatchStats::ascendingOrder(kills))
        out.push_back(kills[i]);
    return out;
}

TEST(MatchRules, AscendingOrderSortsEverySizeTheRoomAllows) {
    for (std::size_t n = 0; n <= 16; ++n) {
        std::vector<int> kills;
        // Runs through 3, 0, 2, 4, 1 and repeats, so ties appear from six rows upward.
        for (std::size_t i = 0; i < n; ++i)
            kills.push_back(static_cast<int>((i * 7 + 3) % 5));
        std::vector<int> expected = kills;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(sortedKills(kills), expected) << n << " rows";
    }
}

TEST(MatchRules, AscendingOrderLeavesEqualKillsInPlaceExceptTheThreeRowNetwork) {
    // Positions of equal keys: 2 rows and 4+ rows keep them; 3 rows exchange (1,3) only on strictly more.
    EXPECT_EQ(MatchStats::ascendingOrder({2, 2}), (std::vector<std::size_t>{0, 1}));
    // Rows 0 and 2 change places, so the two equal rows come out reversed.
    EXPECT_EQ(MatchStats::ascendingOrder({1, 1, 0}), (std::vector<std::size_t>{2, 1, 0}));
    EXPECT_EQ(MatchStats::ascendingOrder({0, 3, 1}), (std::vector<std::size_t>{0, 2, 1}));
    // The tied rows 1 and 2 keep their order between the lowest and the highest.
    EXPECT_EQ(MatchStats::ascendingOrder({4, 1, 1, 0}), (std::vector<std::size_t>{3, 1, 2, 0}));
}

}  // namespace
}  // namespace zt
