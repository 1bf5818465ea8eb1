// The server drops a fighter's records that move it faster than the match's limit allows: the player's
// shipped tuning and the bots' pace must stay well inside it, a run with a jump and a fall included, or
// the server would hold an honest fighter back.
#include <gtest/gtest.h>

#include "bots/BotTemplate.h"
#include "match/GameConstants.h"
#include "network/contract/MatchLimits.h"
#include "player/PlayerTuning.h"

namespace zt {
namespace {

TEST(FighterSpeedLimit, ARunAJumpAndAFallStayWithinTheServersAllowance) {
    const PlayerTuning& tuning = PlayerTuning::standard();
    const float seconds = matchlimits::movementAllowanceSeconds;
    const float gravity = 9.81f * GameConstants::gravityMultiplier;
    // Running and jumping the whole time while falling from rest: far more than any arena asks.
    const float moved = (tuning.runSpeed + tuning.jumpSpeed) * seconds + 0.5f * gravity * seconds * seconds;
    EXPECT_LT(moved, matchlimits::fastestFighterSpeed * seconds);
    EXPECT_LE((tuning.runSpeed + tuning.jumpSpeed) * 3, matchlimits::fastestFighterSpeed);
    EXPECT_LT(BotBodySize::walkSpeed, tuning.runSpeed);
}

}  // namespace
}  // namespace zt
