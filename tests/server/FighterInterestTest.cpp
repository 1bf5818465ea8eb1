// Who gets whose records at the full rate: the rule on its own, over a table of receivers and senders.
#include "rules/FighterInterest.h"

#include <gtest/gtest.h>

#include <vector>

namespace zt::server {
namespace {

// Tries the interest rule on a table of single cases, then the pacer that turns its yes or no into
// a record rate. The rule gets all it needs as arguments, including the time, while the pacer
// remembers earlier calls, so its test steps time forward.
constexpr double kNow = 100'000;

// With the receiver's fighter at x = 0, x is also the distance between the two.
InterestFighter fighter(int32_t owner, int32_t team, float x) {
    InterestFighter f;
    f.owner = owner;
    f.team = team;
    f.position = {x, 0, 0};
    return f;
}

TEST(FighterInterest, FullWhileTheFighterCanMatterToTheReceiverAndLowOtherwise) {
    const InterestRule rule;  // 30 m, one second
    const InterestFighter me = fighter(1, 0, 0);
    InterestFighter deadMe = me;
    deadMe.alive = false;
    // At 80 m, far past the 30 m range, an enemy can win full interest only through the one field
    // changed here; 900 and 1100 ms fall on either side of the one-second limit.
    InterestFighter fired = fighter(2, 1, 80);
    fired.firedAtMs = kNow - 900;
    InterestFighter firedLongAgo = fighter(2, 1, 80);
    firedLongAgo.firedAtMs = kNow - 1100;
    InterestFighter justBorn = fighter(2, 1, 80);
    justBorn.changedAtMs = kNow - 100;
    struct Case {
        const char* what;
        std::vector<InterestFighter> own;
        bool master;
        InterestFighter sender;
        bool full;
    } cases[] = {
        {"a team-mate across the arena", {me}, false, fighter(2, 0, 80), true},
        {"an enemy within sight range", {me}, false, fighter(2, 1, 29.5f), true},
        {"an enemy beyond it", {me}, false, fighter(2, 1, 30.5f), false},
        {"an enemy beyond it that fired a moment ago", {me}, false, fired, true},
        {"one that fired over a second ago", {me}, false, firedLongAgo, false},
        {"one just born", {me}, false, justBorn, true},
        {"any fighter, for a receiver whose fighter is dead", {deadMe}, false, fighter(2, 1, 80), true},
        {"any fighter, for a receiver with none yet", {}, false, fighter(2, 1, 80), true},
        {"any fighter, for the master, whose bots aim far", {me}, true, fighter(2, 1, 80), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fullInterest(rule, c.own, c.master, c.sender, kNow), c.full) << c.what;
}

TEST(FighterInterest, TheLowRatePassesOneRecordAnIntervalAndFullInterestEveryOne) {
    InterestPacer pacer(200);
    int passedLow = 0, passedFull = 0;
    // Twenty steps, 0 to 1900 ms: at a 200 ms interval the low pair passes at 0, 200 and so on up
    // to 1800, ten in all. Separate senders, 2 and 3, keep the two counts apart.
    for (double now = 0; now < 2000; now += 100) {  // the owner's ten records a second
        passedLow += pacer.pass(1, 2, false, now);
        passedFull += pacer.pass(1, 3, true, now);
    }
    EXPECT_EQ(passedLow, 10);
    EXPECT_EQ(passedFull, 20);
    // A receiver's pairs go with it: its next record passes at once.
    pacer.forget(1);
    EXPECT_TRUE(pacer.pass(1, 2, false, 2010));
}

}  // namespace
}  // namespace zt::server
