// The transform hierarchy and the angle conventions (left-handed, Y up, Z forward).
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"

namespace zt {
namespace {

// Poses objects with known angles, offsets and scales and compares what is read back, then samples
// the angle conversions and the seeded random generator over many draws. The hierarchy tests
// create their objects in the fixture's engine, while the generator is tested without one. Vectors
// are compared by component within a tolerance, since rotations leave rounding errors.
void expectNear(glm::vec3 a, glm::vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

class TransformTest : public ::testing::Test {
protected:
    Engine engine{{.headless = true, .seed = 1, .memoryPrefs = true}};
};

TEST_F(TransformTest, YawRightPitchDownAndDirections) {
    GameObject* o = GameObject::create();
    o->eulerAngles({0, 90, 0});
    expectNear(o->forward(), {1, 0, 0});
    expectNear(o->right(), {0, 0, -1});
    o->eulerAngles({30, 0, 0});
    EXPECT_LT(o->forward().y, 0);  // positive pitch looks down
    // With Z forward and X right, forward × right gives Y; the opposite order would point down.
    expectNear(o->up(), glm::normalize(glm::cross(o->forward(), o->right())));
}

TEST_F(TransformTest, ChildPoseFollowsParentAndConvertsBothWays) {
    GameObject* parent = GameObject::create("p");
    GameObject* child = GameObject::create("c", parent);
    parent->position({10, 0, 0});
    parent->eulerAngles({0, 90, 0});
    parent->localScale({2, 2, 2});
    child->localPosition({0, 0, 1});
    // The local (0, 0, 1) is scaled to (0, 0, 2), turned by the yaw to (2, 0, 0) and moved by 10
    // to x = 12.
    expectNear(child->position(), {12, 0, 0});
    expectNear(parent->inverseTransformPoint(child->position()), {0, 0, 1});
    // Directions are turned but not scaled, so the length stays 1 under a parent of scale 2.
    expectNear(parent->transformDirection({0, 0, 1}), {1, 0, 0});

    // Moving the parent must raise the child's version as well, though nothing was set on the
    // child itself.
    const uint32_t version = child->transformVersion();
    parent->position({0, 0, 0});
    EXPECT_GT(child->transformVersion(), version);
    expectNear(child->position(), {2, 0, 0});

    child->setParent(nullptr, true);  // keeps the world pose
    expectNear(child->position(), {2, 0, 0});
    expectNear(child->lossyScale(), {2, 2, 2});
    // The local (2, 0, 0) is kept, so the child jumps in the world: scaled to 4 and turned by 90
    // degrees, it lands at (0, 0, -4).
    child->setParent(parent, false);  // keeps the local pose
    expectNear(child->localPosition(), {2, 0, 0});
}

TEST_F(TransformTest, SiblingIndexOrdersChildren) {
    GameObject* p = GameObject::create("p");
    GameObject* a = GameObject::create("a", p);
    GameObject* b = GameObject::create("b", p);
    GameObject* c = GameObject::create("c", p);
    // The order goes from a, b, c to c, a, b, and then to c, b, a once `a` is sent last.
    c->siblingIndex(0);
    EXPECT_EQ(p->child(0), c);
    EXPECT_EQ(p->child(1), a);
    a->setAsLastSibling();
    EXPECT_EQ(p->child(2), a);
    EXPECT_EQ(b->siblingIndex(), 1);
    EXPECT_EQ(p->find("b"), b);
    EXPECT_EQ(p->find("zz"), nullptr);
}

TEST_F(TransformTest, EulerAnglesRoundTrip) {
    Random random(3);
    for (int i = 0; i < 200; ++i) {
        // Pitch keeps clear of 90 degrees, where yaw and roll turn about the same axis and cannot
        // be told apart.
        const glm::vec3 e{random.range(-80.0f, 80.0f), random.range(0.0f, 359.0f), random.range(-170.0f, 170.0f)};
        const glm::quat q = quatFromEuler(e);
        const glm::quat back = quatFromEuler(eulerFromQuat(q));
        // q and -q are the same rotation, so a dot product of -1 is as good a match as 1.
        EXPECT_NEAR(std::abs(glm::dot(q, back)), 1.0f, 1e-4f) << e.x << " " << e.y << " " << e.z;
    }
    EXPECT_NEAR(eulerFromQuat(quatFromEuler({0, 120, 0})).y, 120.0f, 1e-3f);  // yaw keeps its full range
}

TEST(RandomTest, DrawsStayInRangeAndRepeatForASeed) {
    Random a(42), b(42);
    bool sawMin = false, sawMax = false;
    for (int i = 0; i < 20000; ++i) {
        const int n = a.range(0, 3);
        // `b` must make each draw that `a` makes, even where its result is dropped, or the two
        // sequences drift apart.
        EXPECT_EQ(n, b.range(0, 3));
        ASSERT_GE(n, 0);
        // The upper bound is excluded for integers, while the float range below may reach it.
        ASSERT_LT(n, 3);
        const float f = a.range(-1.0f, 1.0f);
        b.range(-1.0f, 1.0f);
        ASSERT_GE(f, -1.0f);
        ASSERT_LE(f, 1.0f);
        ASSERT_LE(glm::length(a.insideUnitCircle()), 1.0f);
        ASSERT_LE(glm::length(a.insideUnitSphere()), 1.0f + 1e-6f);
        b.insideUnitCircle();
        b.insideUnitSphere();
        // Takes the first value of a new generator for each seed, so neighbouring seeds must also
        // spread out to both ends of the range.
        const float v = Random(static_cast<uint64_t>(i)).value();
        sawMin |= v < 0.001f;
        sawMax |= v > 0.999f;
    }
    EXPECT_TRUE(sawMin && sawMax);
    EXPECT_EQ(a.range(5, 5), 5);  // empty range
}

}  // namespace
}  // namespace zt
