// Camera maths without a window: rays through viewport and screen points, world to screen and back.
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/MathUtil.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"

namespace zt {
namespace {

// Checks a camera's projection maths against its pose, field of view and viewport rectangle, with
// numbers instead of drawn pixels. The fixture starts a headless engine, fixes the screen at
// 1280x720 and places one tagged, tilted camera, which the tests then reshape. World points are
// projected to the screen and brought back as points and rays, so the two directions check each
// other.
class CameraTest : public ::testing::Test {
  protected:
    CameraTest() : engine(EngineConfig{.headless = true, .memoryPrefs = true}) {
        Screen::size(1280, 720);
        object = GameObject::create("Camera");
        object->tag = "MainCamera";
        object->position({3, 2, -5});
        object->eulerAngles({20, 35, 0});
        camera = object->addComponent<Camera>();
    }
    Engine engine;
    GameObject* object = nullptr;
    Camera* camera = nullptr;
};

TEST_F(CameraTest, MainCameraIsTheEnabledTaggedOne) {
    GameObject* other = GameObject::create("Other");
    other->addComponent<Camera>();
    EXPECT_EQ(Camera::main(), camera);
    // The untagged camera is still enabled, so null shows that main() does not fall back to it.
    camera->enabled(false);
    EXPECT_EQ(Camera::main(), nullptr);
    camera->enabled(true);
    EXPECT_EQ(Camera::main(), camera);
    EXPECT_EQ(Camera::allCameras().size(), 2u);
}

TEST_F(CameraTest, ViewportCentreRayLooksAlongForward) {
    const Ray ray = camera->viewportPointToRay(glm::vec2(0.5f, 0.5f));
    EXPECT_NEAR(glm::dot(ray.direction, object->forward()), 1.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(ray.origin, object->position()), camera->nearClipPlane(), 1e-5f);
}

TEST_F(CameraTest, WorldToScreenAndBackRoundTrips) {
    struct Case {
        glm::vec4 rect;
        float fov;
    };
    // The last case draws into part of the screen: 0.25 by 0.3 of 1280x720 is 320x216 pixels,
    // offset by 960 and 504, so the round trip must undo both the offset and a different aspect
    // ratio.
    for (const Case& c :
         {Case{{0, 0, 1, 1}, 60}, Case{{0, 0, 1, 1}, 25}, Case{{0.75f, 0.7f, 0.25f, 0.3f}, 70}}) {
        camera->rect(c.rect);
        camera->fieldOfView(c.fov);
        for (const glm::vec3 world :
             {glm::vec3(4, 1, 3), glm::vec3(10, -2, 12), glm::vec3(3.5f, 2.2f, -3.0f)}) {
            const glm::vec3 screen = camera->worldToScreenPoint(world);
            ASSERT_GT(screen.z, 0) << "in front";
            EXPECT_LT(glm::distance(camera->screenToWorldPoint(screen), world), 1e-3f);
            // The ray through that pixel passes through the point.
            const Ray ray = camera->screenPointToRay(glm::vec2(screen));
            const glm::vec3 toPoint = world - ray.origin;
            // For a unit direction this length is the point's distance from the ray's line;
            // scaling the limit by the range allows about 0.001 radians.
            EXPECT_LT(glm::length(glm::cross(toPoint, ray.direction)), 1e-3f * glm::length(toPoint));
        }
    }
}

TEST_F(CameraTest, ViewportCornersMatchTheFieldOfView) {
    camera->fieldOfView(90);
    // glm takes w first, so this is the identity: the fixture's tilt goes and world z is the view
    // axis.
    object->rotation(glm::quat(1, 0, 0, 0));
    const Ray top = camera->viewportPointToRay(glm::vec2(0.5f, 1.0f));
    EXPECT_NEAR(angleBetween(top.direction, kForward), 45.0f, 1e-3f);
    EXPECT_GT(top.direction.y, 0);  // viewport y grows upward
    const Ray right = camera->viewportPointToRay(glm::vec2(1.0f, 0.5f));
    // At 90 degrees vertical the half height is 1 per unit of depth, so the half width is 1280/720
    // = 1.78, about 60.6 degrees.
    EXPECT_NEAR(std::atan(right.direction.x / right.direction.z), std::atan(1280.0f / 720.0f), 1e-4f);
    const glm::vec3 p = camera->worldToViewportPoint(object->position() + glm::vec3(0, 0, 10));
    EXPECT_NEAR(p.x, 0.5f, 1e-6f);
    EXPECT_NEAR(p.y, 0.5f, 1e-6f);
    EXPECT_NEAR(p.z, 10.0f, 1e-5f);
}

TEST_F(CameraTest, FieldOfViewIsClampedToAUsableRange) {
    camera->fieldOfView(0);
    EXPECT_GT(camera->fieldOfView(), 0);
    camera->fieldOfView(400);
    EXPECT_LT(camera->fieldOfView(), 180);
}

}  // namespace
}  // namespace zt
