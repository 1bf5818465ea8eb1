// Real GL: a render scale below 1 draws the 3D picture smaller and scales it up to the whole screen, so
// the frame shows the same picture (a box in the middle, and a corner view where its camera's rectangle
// says), only softer; the UI over it keeps the screen's own pixels.
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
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

/// The box of the pixels whose green is over half: {min x, min y, max x, max y}, or all -1.
glm::ivec4 greenBox(const Image& image) {
    glm::ivec4 box(image.width, image.height, -1, -1);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.at(x, y).g > 128 && image.at(x, y).r < 100) {
                box = {std::min(box.x, x), std::min(box.y, y), std::max(box.z, x), std::max(box.w, y)};
            }
    return box.z < 0 ? glm::ivec4(-1) : box;
}

TEST(RenderScaleTest, ASmallerPictureFillsTheSameScreen) {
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
    camera->backgroundColor({0, 0, 0.5f, 1});
    // A view of its own in the top right quarter, drawn after the main one.
    GameObject* cornerEye = GameObject::create("Corner Camera");
    cornerEye->position({0, 0, -5});
    Camera* corner = cornerEye->addComponent<Camera>();
    corner->depth(10);
    corner->rect({0.5f, 0.5f, 0.5f, 0.5f});
    corner->clearFlags(CameraClear::color);
    corner->backgroundColor({1, 0, 0, 1});
    corner->cullingMask(0);

    auto mesh = std::make_shared<Mesh>("box");
    MeshBuilder(*mesh).box(glm::vec3(0), glm::vec3(0.5f));
    auto material = makeLitMaterial("green", {0, 1, 0, 1});
    material->setFloat("_Emission", 1.0f);
    GameObject::create("Box")->addComponent<MeshRenderer>(mesh, material);

    const auto frame = [&](float scale) {
        renderer.renderScale(scale);
        engine->step();
        Image image;
        renderer.captureNextFrame(&image);
        engine->step();
        return image;
    };
    const Image full = frame(1.0f);
    const Image half = frame(0.5f);
    ASSERT_EQ(half.width, full.width) << "the frame keeps the screen's size";
    const glm::ivec4 sharp = greenBox(full), soft = greenBox(half);
    ASSERT_GE(sharp.x, 0) << "the box is not in the picture";
    ASSERT_GE(soft.x, 0) << "the box is not in the scaled picture";
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(soft[i], sharp[i], 3)
            << "edge " << i << ": the scaled picture is not where the full one is";
    // The corner view covers its quarter, scaled with the rest; the main view's background the remainder.
    const auto at = [&](float u, float v) {
        return half.at(static_cast<int>(u * half.width), static_cast<int>(v * half.height));
    };
    EXPECT_GT(at(0.9f, 0.1f).r, 200) << "the corner view (the image's first rows are the top)";
    EXPECT_GT(at(0.1f, 0.9f).b, 100) << "the main view";
    EXPECT_LT(at(0.1f, 0.9f).r, 50);
    EXPECT_FLOAT_EQ(renderer.renderScale(), 0.5f);
    renderer.renderScale(0.01f);
    EXPECT_FLOAT_EQ(renderer.renderScale(), Renderer::minRenderScale) << "held to its range";
}

}  // namespace
}  // namespace zt
