// Real GL: a box the physics steps carry across the view is drawn where its drawn pose is (between its
// last two step poses), not where the last step left it.
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"
#include "platform/render/Image.h"
#include "platform/render/Lighting.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Renderer.h"
#include "support/GlWindow.h"
#include "support/Skip.h"

namespace zt {
namespace {

/// Carries its object along +x at 15 m/s in the physics steps: 0.3 m a step.
class Carrier : public Component {
  protected:
    void onPhysicsStep() override {
        gameObject()->translate({15.0f * Time::current().fixedDeltaTime(), 0, 0});
    }
};

/// The mean column of the lit pixels, or -1 when there are none.
float litColumn(const Image& image) {
    double sum = 0;
    int count = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.at(x, y).g > 128) {
                sum += x;
                ++count;
            }
    return count ? static_cast<float>(sum / count) : -1.0f;
}

TEST(DrawnFrameTest, ABoxMovedByTheStepsIsDrawnAtItsDrawnPose) {
    Window* window = nullptr;
    std::string why;
    auto engine = test::engineWithWindow(640, 360, window, why);
    if (!engine) ZT_SKIP_FOR(Lack::gl) << "no GL window can be made here: " << why;
    auto& renderer = engine->addSubsystem<Renderer>(window);
    RenderSettings::current().fog = false;

    GameObject* eye = GameObject::create("Camera");
    eye->tag = "MainCamera";
    eye->position({0, 0, -5});
    Camera* camera = eye->addComponent<Camera>();
    camera->clearFlags(CameraClear::color);
    camera->backgroundColor({0, 0, 0, 1});

    auto mesh = std::make_shared<Mesh>("box");
    MeshBuilder(*mesh).box(glm::vec3(0), glm::vec3(0.5f));
    auto material = makeLitMaterial("white");
    material->setFloat("_Emission", 1.0f);
    GameObject* box = GameObject::create("Box");
    box->position({-2, 0, 0});
    box->addComponent<MeshRenderer>(mesh, material);
    box->addComponent<Carrier>();

    engine->run(4);
    Image image;
    renderer.captureNextFrame(&image);
    engine->step();
    ASSERT_FALSE(image.empty());
    ASSERT_LT(engine->time().physicsBlend(), 0.7f);  // at least 0.09 m between the drawn and the real pose

    const float column = litColumn(image);
    ASSERT_GE(column, 0.0f) << "the box is not in the picture";
    const float drawnColumn = camera->worldToScreenPoint(box->drawnPosition()).x;
    const float realColumn = camera->worldToScreenPoint(box->position()).x;
    EXPECT_GT(realColumn - drawnColumn, 5.0f);
    EXPECT_NEAR(column, drawnColumn, 1.5f) << "where the last step left it: " << realColumn;
}

}  // namespace
}  // namespace zt
