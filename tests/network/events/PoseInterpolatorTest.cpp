// The glide of a copy between received poses, and the two 32-bit values a pose travels in.
#include <gtest/gtest.h>

#include <cmath>

#include "network/events/PoseInterpolator.h"
#include "network/events/TransformSync.h"
#include "platform/core/MathUtil.h"

namespace zt {
namespace {

constexpr double kDelay = PoseInterpolator::delayMs;

Pose at(float x, float yaw = 0) {
    return Pose{{x, 0, 0}, yaw};
}

TEST(PoseInterpolator, ShowsThePastBetweenPosesAndStopsExtrapolatingAfterTheCap) {
    PoseInterpolator poses;
    EXPECT_FALSE(poses.sample(0));
    poses.add(1000, at(0, 350));
    poses.add(1100, at(1, 10));
    poses.add(1200, at(2, 30));
    struct Case {
        double now;
        float x;
        float yaw;
    } cases[] = {
        {900 + kDelay, 0, 350},     // before the first pose: the first pose
        {1050 + kDelay, 0.5f, 0},   // half way, the short way round through 0 degrees
        {1150 + kDelay, 1.5f, 20},  //
        {1250 + kDelay, 2.5f, 40},  // past the newest: the movement goes on...
        {1900 + kDelay, 4.0f, 70},  // ...for 200 ms at most, then the copy stands
    };
    for (const Case& c : cases) {
        const auto p = poses.sample(c.now);
        ASSERT_TRUE(p);
        EXPECT_NEAR(p->position.x, c.x, 1e-4f) << "at " << c.now;
        EXPECT_NEAR(deltaAngle(p->yaw, c.yaw), 0.0f, 1e-3f) << "at " << c.now;
    }
    EXPECT_EQ(poses.held(), 2u);  // the poses behind the shown moment are let go
}

TEST(PoseInterpolator, AJumpNoFighterCanRunIsShownAtOnceAndStaleRecordsAreDropped) {
    PoseInterpolator poses;
    poses.add(1000, at(0));
    poses.add(1100, at(1));
    poses.add(1050, at(-9));  // older than the newest: overtaken
    poses.add(1200, at(40));  // 39 m in 0.1 s
    const auto p = poses.sample(1150 + kDelay);
    ASSERT_TRUE(p);
    EXPECT_FLOAT_EQ(p->position.x, 40);
    poses.clear();
    EXPECT_FALSE(poses.sample(2000));
}

TEST(PoseInterpolator, AfterAQuietSpellTheCopyStaysPutUntilOneIntervalBeforeTheNextPose) {
    PoseInterpolator poses;
    poses.add(1000, at(0));
    poses.add(1100, at(0));  // it stopped; nothing comes while it stands
    poses.add(2100, at(0.4f));
    struct Case {
        double shown;
        float x;
    } cases[] = {{1500, 0}, {1990, 0}, {2050, 0.2f}, {2100, 0.4f}};
    for (const Case& c : cases) {
        const auto p = poses.sample(c.shown + kDelay);
        ASSERT_TRUE(p);
        EXPECT_NEAR(p->position.x, c.x, 1e-4f) << "at " << c.shown;
    }
}

TEST(PoseInterpolator, RecordsAtALowerRateAreGlidedBetweenNotOvershotAndTheDelayEasesToThem) {
    // A fighter running back and forth at 4 m/s between 0 and 1.6 m, turning every 400 ms: whatever
    // the copy shows lies between poses it received. Drawn only 100 ms back at 200 ms a record, it
    // would carry each run past the turn for up to 100 ms (0.4 m).
    PoseInterpolator poses;
    float x = 0;
    double now = 1000;
    for (double interval : {100.0, 200.0, 100.0}) {
        // Two seconds at each rate; the first second follows the change and is not judged.
        const double until = now + 2000;
        const double judgeFrom = now + 1000;
        double nextRecord = now;
        for (; now < until; now += 10) {
            if (now >= nextRecord) {
                poses.add(now, at(x));
                const float way = std::fmod(now - 1000, 800.0) < 400 ? 1.0f : -1.0f;
                x += way * static_cast<float>(interval) / 1000.0f * 4.0f;
                nextRecord += interval;
            }
            const auto p = poses.sample(now);
            ASSERT_TRUE(p);
            if (now < judgeFrom) continue;
            EXPECT_NEAR(poses.delayNowMs(), kDelay + interval - 100, 10) << "at " << now;
            EXPECT_GE(p->position.x, -0.05f) << "overshot at " << now << " with " << interval << " ms";
            EXPECT_LE(p->position.x, 1.65f) << "overshot at " << now << " with " << interval << " ms";
        }
    }
}

TEST(TransformSyncPacking, APoseCrossesToTheCentimetreAndOutOfRangeValuesAreHeld) {
    struct Case {
        Pose in;
        Pose out;
    } cases[] = {
        {{{12.345f, 0.5f, -33.21f}, 90}, {{12.35f, 0.5f, -33.21f}, 90}},
        {{{-327.0f, -2.0f, 327.0f}, 359.99f}, {{-327.0f, -2.0f, 327.0f}, 359.99f}},
        {{{5000.0f, -9000.0f, 0}, -90}, {{327.67f, -327.67f, 0}, 270}},
        {{{NAN, 1, INFINITY}, NAN}, {{0, 1, 0}, 0}},
    };
    for (const Case& c : cases) {
        const auto [planar, heightAndYaw] = TransformSync::pack(c.in);
        const Pose p = TransformSync::unpack(planar, heightAndYaw);
        EXPECT_NEAR(p.position.x, c.out.position.x, 0.0051f);
        EXPECT_NEAR(p.position.y, c.out.position.y, 0.0051f);
        EXPECT_NEAR(p.position.z, c.out.position.z, 0.0051f);
        EXPECT_NEAR(deltaAngle(p.yaw, c.out.yaw), 0.0f, 0.006f);
    }
}

}  // namespace
}  // namespace zt
