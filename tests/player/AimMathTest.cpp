// Spread multipliers, the angular error toward an aim point, the choice of the nearest aim point, and the
// zoom step.
#include <gtest/gtest.h>

#include "platform/core/MathUtil.h"
#include "player/AimMath.h"

namespace zt {
namespace {

TEST(AimMathTest, SpreadMultiplierFollowsMovementAndAiming) {
    struct Case {
        float magnitude;
        bool aiming;
        float expected;
    };
    const Case cases[] = {
        {0.0f, false, 1.0f}, {1.0f, false, 2.0f}, {0.5f, false, 1.5f}, {1.7f, false, 2.0f},  // clamped
        {0.0f, true, 0.5f},  {1.0f, true, 1.0f},  {0.5f, true, 0.75f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(aim::spreadMultiplier(c.magnitude, c.aiming), c.expected)
            << c.magnitude << " " << c.aiming;
}

TEST(AimMathTest, AngularErrorIsPositiveUpAndRight) {
    const glm::vec3 d = kForward;
    struct Case {
        glm::vec3 v;
        float vertical, horizontal;
    };
    const Case cases[] = {
        {{0, 1, 1}, 45, 0},   {{0, -1, 1}, -45, 0}, {{1, 0, 1}, 0, 45},
        {{-1, 0, 1}, 0, -45}, {{0, 0, 5}, 0, 0},    {{1, 0, 0}, 0, 90},
    };
    for (const Case& c : cases) {
        const aim::AngularError e = aim::angularError(d, c.v, kRight, kUp);
        EXPECT_NEAR(e.vertical, c.vertical, 1e-3f) << c.v.x << "," << c.v.y << "," << c.v.z;
        EXPECT_NEAR(e.horizontal, c.horizontal, 1e-3f) << c.v.x << "," << c.v.y << "," << c.v.z;
        EXPECT_NEAR(e.distance, std::hypot(c.vertical, c.horizontal), 1e-3f);
    }
}

TEST(AimMathTest, TheNearestAimPointInAngleWinsAndTheFirstOnATie) {
    const glm::vec3 eye(0, 1.6f, 0);
    // Head, chest and knees of a fighter 10 m ahead, slightly to the right.
    const std::vector<glm::vec3> points = {{1, 1.7f, 10}, {1, 1.2f, 10}, {1, 0.5f, 10}};
    aim::AngularError error;
    EXPECT_EQ(aim::nearestAimPoint(eye, kForward, points, kRight, kUp, &error), 0);
    EXPECT_GT(error.horizontal, 0);
    // Looking at the knees picks the knees.
    const glm::vec3 atKnees = glm::normalize(points[2] - eye);
    EXPECT_EQ(aim::nearestAimPoint(eye, atKnees, points, kRight, kUp, &error), 2);
    EXPECT_NEAR(error.distance, 0.0f, 1e-2f);
    // Two points at the same angle: the first.
    const std::vector<glm::vec3> tie = {{0, 2.6f, 10}, {0, 0.6f, 10}};
    EXPECT_EQ(aim::nearestAimPoint(eye, kForward, tie, kRight, kUp), 0);
    EXPECT_EQ(aim::nearestAimPoint(eye, kForward, {}, kRight, kUp), -1);
}

TEST(AimMathTest, ZoomFrom60To30TakesHalfASecond) {
    float fov = 60.0f;
    int frames = 0;
    while (fov != 30.0f && frames < 100) {
        fov = aim::zoomStep(fov, 30.0f, 60.0f, 0.02f);
        ++frames;
    }
    EXPECT_GE(frames, 25);  // 25 frames of 0.02 s (one more for rounding)
    EXPECT_LE(frames, 26);
    EXPECT_EQ(aim::zoomStep(30.0f, 60.0f, 60.0f, 1.0f), 60.0f);  // no overshoot
}

}  // namespace
}  // namespace zt
