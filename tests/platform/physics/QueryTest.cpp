// Raycasts, sphere casts and capsule overlaps against known geometry: distances, normals, layer masks,
// triggers, rays that start inside a collider, and poses changed just before the query.
#include "platform/core/Layers.h"
#include "platform/core/Random.h"
#include "platform/physics/PhysicsFixture.h"

namespace zt::test {
namespace {

constexpr float kTol = 1e-4f;

using QueryTest = PhysicsFixture;

TEST_F(QueryTest, RayReportsDistancePointNormalAndObjectForEachShape) {
    // Four shapes along +X, each hit head-on from the origin's side along a line at z = 0.
    GameObject* b = box({5, 0, 0}, {2, 2, 2});
    GameObject* s = GameObject::create("sphere");
    s->position({0, 0, 10});
    s->addComponent<SphereCollider>(1.0f);
    GameObject* c = GameObject::create("capsule");
    c->position({0, 0, 20});
    c->addComponent<CapsuleCollider>(0.5f, 2.0f);
    GameObject* r = ramp({0, 0, 30}, {2, 2, 4});  // slope faces -Z

    struct Case {
        GameObject* target;
        glm::vec3 origin, direction;
        float distance;
        glm::vec3 normal;
    };
    const float slopeNormalZ = -std::sqrt(0.2f), slopeNormalY = std::sqrt(0.8f);  // slope 2 up over 4 along Z
    const Case cases[] = {
        {b, {0, 0.3f, 0}, {1, 0, 0}, 4.0f, {-1, 0, 0}},
        {s, {-5, 0, 10}, {1, 0, 0}, 4.0f, {-1, 0, 0}},
        {c, {0, 5, 20}, {0, -1, 0}, 4.0f, {0, 1, 0}},                       // onto the top cap
        {r, {0, 0, 25}, {0, 0, 1}, 5.0f, {0, slopeNormalY, slopeNormalZ}},  // slope at its middle height
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.target->name());
        RaycastHit hit;
        ASSERT_TRUE(Physics::raycast(k.origin, k.direction, &hit, 100.0f));
        EXPECT_EQ(hit.gameObject(), k.target);
        EXPECT_NEAR(hit.distance, k.distance, kTol);
        EXPECT_NEAR(glm::length(hit.point - (k.origin + k.direction * k.distance)), 0.0f, kTol);
        EXPECT_NEAR(glm::length(hit.normal - k.normal), 0.0f, 1e-3f);
        EXPECT_EQ(hit.collider(), k.target->getComponent<Collider>());
    }
}

TEST_F(QueryTest, RayStopsAtMaxDistanceAndDirectionNeedNotBeUnit) {
    box({5, 0, 0}, {2, 2, 2});
    EXPECT_FALSE(Physics::raycast({0, 0, 0}, {1, 0, 0}, nullptr, 3.99f));
    RaycastHit hit;
    EXPECT_TRUE(Physics::raycast({0, 0, 0}, {7, 0, 0}, &hit, 4.01f));
    EXPECT_NEAR(hit.distance, 4.0f, kTol);
    EXPECT_FALSE(Physics::raycast({0, 0, 0}, {0, 0, 0}, &hit));
    EXPECT_TRUE(Physics::raycast({0, 0, 0}, {1, 0, 0}));  // unlimited
}

TEST_F(QueryTest, LayerMasksAndTheDefaultMask) {
    GameObject* near = box({3, 0, 0}, {1, 1, 1}, "near");
    GameObject* far = box({8, 0, 0}, {1, 1, 1}, "far");
    near->layer(layers::ignoreRaycast);
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast({0, 0, 0}, {1, 0, 0}, &hit));
    EXPECT_EQ(hit.gameObject(), far) << "the default mask skips \"Ignore Raycast\"";
    ASSERT_TRUE(Physics::raycast({0, 0, 0}, {1, 0, 0}, &hit, Physics::infinity, layers::everything));
    EXPECT_EQ(hit.gameObject(), near);

    // A layer change is seen by the next query; a mask of other layers sees nothing.
    far->layer(layers::character);
    near->layer(layers::player);
    ASSERT_TRUE(
        Physics::raycast({0, 0, 0}, {1, 0, 0}, &hit, Physics::infinity, ~layers::bit(layers::player)));
    EXPECT_EQ(hit.gameObject(), far);
    EXPECT_FALSE(
        Physics::raycast({0, 0, 0}, {1, 0, 0}, &hit, Physics::infinity, layers::mask({"Default", "UI"})));
}

TEST_F(QueryTest, TriggersAreHitUnlessTheQueryIgnoresThem) {
    GameObject* trigger = box({3, 0, 0}, {1, 1, 1}, "trigger");
    trigger->getComponent<Collider>()->isTrigger(true);
    GameObject* wall = box({8, 0, 0}, {1, 1, 1}, "wall");
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast({0, 0, 0}, {1, 0, 0}, &hit));
    EXPECT_EQ(hit.gameObject(), trigger);
    ASSERT_TRUE(Physics::raycast({0, 0, 0}, {1, 0, 0}, &hit, Physics::infinity, layers::defaultRaycast,
                                 QueryTriggers::ignore));
    EXPECT_EQ(hit.gameObject(), wall);
    ASSERT_TRUE(Physics::sphereCast({0, 0, 0}, 0.2f, {1, 0, 0}, &hit, Physics::infinity,
                                    layers::defaultRaycast, QueryTriggers::ignore));
    EXPECT_EQ(hit.gameObject(), wall);
    EXPECT_EQ(
        Physics::overlapCapsule({3, 0, 0}, {3, 1, 0}, 0.2f, layers::everything, QueryTriggers::ignore).size(),
        0u);
    EXPECT_EQ(Physics::overlapCapsule({3, 0, 0}, {3, 1, 0}, 0.2f).size(), 1u);
}

TEST_F(QueryTest, RayFromInsideAColliderPassesOutOfIt) {
    // A character's eyes sit inside its own capsule; a closed mesh (a ramp) is left through back faces.
    GameObject* self = GameObject::create("self");
    self->position({0, -1, 0});
    self->addComponent<CapsuleCollider>(0.5f, 2.0f);
    ramp({0, 0, 0.5f}, {3, 3, 3});  // the origin below lies under its slope, inside the wedge
    GameObject* wall = box({0, 0, 10}, {4, 4, 1});
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast({0, -1, 0}, {0, 0, 1}, &hit));
    EXPECT_EQ(hit.gameObject(), wall);
    EXPECT_NEAR(hit.distance, 9.5f, kTol);
    EXPECT_NEAR(hit.normal.z, -1.0f, kTol);
}

TEST_F(QueryTest, QueriesSeePosesChangedJustBefore) {
    GameObject* parent = GameObject::create("parent");
    GameObject* child = GameObject::create("child", parent);
    child->localPosition({0, 0, 5});
    child->addComponent<BoxCollider>(glm::vec3(1));
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 1}, &hit));
    EXPECT_NEAR(hit.distance, 4.5f, kTol);

    parent->position({0, 0, 2});  // moves the child with it
    ASSERT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 1}, &hit));
    EXPECT_NEAR(hit.distance, 6.5f, kTol);

    parent->rotation(angleAxis(90, kUp));  // the child swings to +X
    EXPECT_FALSE(Physics::raycast({0, 0, 0}, {0, 0, 1}, &hit));
    ASSERT_TRUE(Physics::raycast({0, 0, 2}, {1, 0, 0}, &hit));
    EXPECT_NEAR(hit.distance, 4.5f, kTol);

    parent->localScale(glm::vec3(2));  // a scaled box is bigger and farther
    ASSERT_TRUE(Physics::raycast({0, 0, 2}, {1, 0, 0}, &hit));
    EXPECT_NEAR(hit.distance, 9.0f, kTol);
}

TEST_F(QueryTest, DisabledAndDestroyedCollidersAreNotHit) {
    GameObject* a = box({0, 0, 3}, {1, 1, 1}, "a");
    RaycastHit kept;
    ASSERT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 1}, &kept));
    a->getComponent<Collider>()->enabled(false);
    EXPECT_FALSE(Physics::raycast({0, 0, 0}, {0, 0, 1}));
    a->getComponent<Collider>()->enabled(true);
    EXPECT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 1}));
    a->setActive(false);
    EXPECT_FALSE(Physics::raycast({0, 0, 0}, {0, 0, 1}));
    a->setActive(true);
    GameObject::destroy(a);
    engine.step();
    EXPECT_FALSE(Physics::raycast({0, 0, 0}, {0, 0, 1}));
    EXPECT_EQ(kept.collider(), nullptr) << "a kept hit does not dangle";
    EXPECT_EQ(kept.gameObject(), nullptr);
    EXPECT_EQ(physics.colliderCount(), 0u);
}

TEST_F(QueryTest, SphereCastDistanceNormalAndStartOverlap) {
    GameObject* wall = box({0, 0, 10}, {4, 4, 1});
    RaycastHit hit;
    ASSERT_TRUE(Physics::sphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, &hit));
    EXPECT_EQ(hit.gameObject(), wall);
    EXPECT_NEAR(hit.distance, 9.0f, 1e-3f);  // centre stops a radius before the face at z = 9.5
    EXPECT_NEAR(hit.point.z, 9.5f, 1e-3f);
    EXPECT_NEAR(glm::length(hit.normal - glm::vec3(0, 0, -1)), 0.0f, 1e-3f);
    // A sphere grazing the wall's edge is hit at an angle; a thinner one passes.
    EXPECT_TRUE(Physics::sphereCast({2.45f, 0, 0}, 0.5f, {0, 0, 1}, &hit));
    EXPECT_GT(hit.normal.x, 0.1f);
    EXPECT_FALSE(Physics::sphereCast({2.45f, 0, 0}, 0.4f, {0, 0, 1}, &hit));
    EXPECT_FALSE(Physics::sphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, &hit, 8.9f));

    // Starting inside a mover-sized capsule (the ground probe of a walking character) ignores it.
    GameObject* self = GameObject::create("self");
    self->position({0, 1, 0});
    self->addComponent<CapsuleCollider>(0.5f, 2.0f);
    floor();
    ASSERT_TRUE(Physics::sphereCast({0, 1, 0}, 0.5f, {0, -1, 0}, &hit, 1.0f));
    EXPECT_EQ(hit.gameObject()->name(), "floor");
    EXPECT_NEAR(hit.distance, 0.5f, 1e-3f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-3f);
}

TEST_F(QueryTest, OverlapCapsuleFindsEveryColliderTouchedOnce) {
    floor();
    GameObject* crate = box({1, 0.5f, 0}, {1, 1, 1}, "crate");
    GameObject* hidden = box({-1, 0.5f, 0}, {1, 1, 1}, "hidden");
    hidden->layer(layers::ignoreRaycast);  // overlap tests cover every layer by default

    // Standing on the floor between the two crates, touching both sides.
    auto found = Physics::overlapCapsule({0, 0.5f, 0}, {0, 1.5f, 0}, 0.55f);
    EXPECT_EQ(found.size(), 3u);
    // Lifted off the floor and thin enough to miss the crates: free.
    EXPECT_TRUE(Physics::overlapCapsule({0, 0.6f, 0}, {0, 1.5f, 0}, 0.4f).empty());
    EXPECT_FALSE(Physics::checkCapsule({0, 0.6f, 0}, {0, 1.5f, 0}, 0.4f));
    // Masks narrow the search; a degenerate capsule is a sphere.
    found = Physics::overlapCapsule({0, 0.5f, 0}, {0, 1.5f, 0}, 0.55f, layers::bit(layers::ignoreRaycast));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->gameObject(), hidden);
    found = Physics::overlapCapsule({1, 1.2f, 0}, {1, 1.2f, 0}, 0.25f);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->gameObject(), crate);
    // An upside-down capsule (ends swapped) is the same capsule.
    EXPECT_EQ(Physics::overlapCapsule({0, 1.5f, 0}, {0, 0.5f, 0}, 0.55f).size(), 3u);
}

TEST_F(QueryTest, BoundsFollowPoseAndShape) {
    GameObject* b = box({1, 2, 3}, {2, 4, 6});
    Bounds bounds = b->getComponent<Collider>()->bounds();
    EXPECT_NEAR(glm::length(bounds.center - glm::vec3(1, 2, 3)), 0, kTol);
    EXPECT_NEAR(glm::length(bounds.size() - glm::vec3(2, 4, 6)), 0, kTol);
    b->rotation(angleAxis(90, kUp));  // x and z swap
    bounds = b->getComponent<Collider>()->bounds();
    EXPECT_NEAR(glm::length(bounds.size() - glm::vec3(6, 4, 2)), 0, 1e-3f);

    GameObject* c = GameObject::create("capsule");
    auto* capsule = c->addComponent<CapsuleCollider>(0.4f, 1.8f);
    capsule->center({0, 0.9f, 0});
    bounds = capsule->bounds();
    EXPECT_NEAR(glm::length(bounds.size() - glm::vec3(0.8f, 1.8f, 0.8f)), 0, kTol);
    EXPECT_NEAR(bounds.min().y, 0.0f, kTol);
}

TEST_F(QueryTest, ExactPrimitiveHitsAgreeWithIndependentReferences) {
    // Random rays at a turned box, a sphere and a turned capsule. The box is checked against a triangle
    // mesh of the same box (Bullet's exact triangle test), the round shapes against the closed form of
    // their surface: every hit point lies on the surface, with the surface's normal.
    Random random(3);
    GameObject* b = box({0, 0, 0}, {2, 1, 3});
    b->rotation(quatFromEuler({20, 35, 10}));
    auto mesh = std::make_shared<TriangleMesh>();
    const glm::vec3 h{1, 0.5f, 1.5f};
    for (int i = 0; i < 8; ++i)
        mesh->vertices.push_back({(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z});
    mesh->indices = {2, 6, 7, 2, 7, 3, 0, 1, 5, 0, 5, 4, 1, 3, 7, 1, 7, 5,
                     0, 4, 6, 0, 6, 2, 4, 5, 7, 4, 7, 6, 0, 2, 3, 0, 3, 1};
    GameObject* twin = GameObject::create("twin");
    twin->setPositionAndRotation({0, 0, 50}, b->rotation());
    twin->addComponent<MeshCollider>(mesh);
    GameObject* s = GameObject::create("sphere");
    s->position({50, 0, 0});
    s->addComponent<SphereCollider>(0.8f);
    GameObject* c = GameObject::create("capsule");
    c->setPositionAndRotation({-50, 0, 0}, quatFromEuler({30, 0, 40}));
    c->addComponent<CapsuleCollider>(0.5f, 3.0f);
    const glm::mat4 capsuleToLocal = glm::inverse(c->localToWorld());

    int boxHits = 0, roundHits = 0;
    for (int i = 0; i < 400; ++i) {
        const glm::vec3 from = random.onUnitSphere() * 6.0f;
        const glm::vec3 to = random.insideUnitSphere() * 1.6f;
        RaycastHit a, m;
        const bool ha = Physics::raycast(from, to - from, &a, 20.0f);
        const bool hm = Physics::raycast(from + glm::vec3(0, 0, 50), to - from, &m, 20.0f);
        ASSERT_EQ(ha, hm) << i;
        if (ha) {
            ++boxHits;
            EXPECT_NEAR(a.distance, m.distance, 1e-3f) << i;
            EXPECT_NEAR(glm::length(a.normal - m.normal), 0.0f, 1e-3f) << i;
        }
        RaycastHit hs;
        if (Physics::raycast(from + glm::vec3(50, 0, 0), to - from, &hs, 20.0f)) {
            ++roundHits;
            const glm::vec3 local = hs.point - glm::vec3(50, 0, 0);
            EXPECT_NEAR(glm::length(local), 0.8f, 1e-4f);
            EXPECT_NEAR(glm::length(hs.normal - local / 0.8f), 0.0f, 1e-3f);
        }
        RaycastHit hc;
        if (Physics::raycast(from + glm::vec3(-50, 0, 0), to - from, &hc, 20.0f)) {
            ++roundHits;
            const glm::vec3 local = glm::vec3(capsuleToLocal * glm::vec4(hc.point, 1));
            const glm::vec3 axis{0, glm::clamp(local.y, -1.0f, 1.0f), 0};  // end-sphere centres at +-1
            EXPECT_NEAR(glm::length(local - axis), 0.5f, 1e-4f) << i;
            const glm::vec3 worldNormal =
                glm::normalize(glm::vec3(c->localToWorld() * glm::vec4(local - axis, 0)));
            EXPECT_NEAR(glm::length(hc.normal - worldNormal), 0.0f, 1e-3f) << i;
            EXPECT_LT(glm::dot(hc.normal, to - from), 0.0f) << "the normal faces the ray" << i;
        }
    }
    EXPECT_GT(boxHits, 200);
    EXPECT_GT(roundHits, 300);
}

TEST(QueryWithoutWorld, NothingIsHit) {
    // A collider made without a physics world stays out of physics; queries find nothing.
    Engine engine({.headless = true, .seed = 7, .memoryPrefs = true});
    GameObject* o = GameObject::create("box");
    o->position({0, 0, 3});
    o->addComponent<BoxCollider>(glm::vec3(1));
    EXPECT_FALSE(Physics::raycast({0, 0, 0}, {0, 0, 1}));
    EXPECT_FALSE(Physics::sphereCast({0, 0, 0}, 0.5f, {0, 0, 1}));
    EXPECT_TRUE(Physics::overlapCapsule({0, 0, 3}, {0, 1, 3}, 1).empty());
}

}  // namespace
}  // namespace zt::test
