// The damage arithmetic that the hit itself and the online check of a claimed hit share.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "weapons/GunStats.h"

namespace zt {
namespace {

TEST(GunStats, AHeadShotTruncatesItsProductAndTheMostOfOneHitIsNeverBelowABodyHit) {
    constexpr int kMax = std::numeric_limits<int>::max();
    struct Case {
        int damage;
        float multiplier;
        int headShot;
        int most;
    };
    const Case cases[] = {
        {30, 4.0f, 120, 120},
        {33, 1.5f, 49, 49},  // 49.5, truncated
        {10, 0.5f, 5, 10},   // a head shot weaker than the body: the body hit is the most
        {2'000'000'000, 2.0f, kMax, kMax},
        {10, std::numeric_limits<float>::quiet_NaN(), 0, 10},
    };
    for (const Case& c : cases) {
        GunStats gun;
        gun.damage = c.damage;
        gun.headShotMultiplier = c.multiplier;
        EXPECT_EQ(headShotDamage(c.damage, c.multiplier), c.headShot) << c.damage << " x " << c.multiplier;
        EXPECT_EQ(gun.mostDamageOfOneHit(), c.most) << c.damage << " x " << c.multiplier;
    }
}

}  // namespace
}  // namespace zt
