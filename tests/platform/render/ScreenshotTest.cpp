// Real GL: the arena with ten fighters drawn in a window (SDL's offscreen EGL driver, or Xvfb), read back
// and checked for what a player must see. Skips only when no GL window can be made at all.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "match/ArenaVisuals.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/World.h"
#include "platform/render/Image.h"
#include "platform/render/Lighting.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "support/GlWindow.h"
#include "support/LogCapture.h"
#include "support/Skip.h"
#include "support/TempDir.h"

namespace zt {
namespace {

std::unique_ptr<Engine> engineWithWindow(Window*& window, std::string& why) {
    return test::engineWithWindow(640, 360, window, why);
}

bool near(glm::u8vec4 p, glm::vec3 rgb, float tolerance) {
    return std::abs(p.r / 255.0f - rgb.r) < tolerance && std::abs(p.g / 255.0f - rgb.g) < tolerance &&
           std::abs(p.b / 255.0f - rgb.b) < tolerance;
}

/// Pixels whose hue is that of a team colour: strong blue over red and green, or strong red over the rest.
int teamPixels(const Image& image, int team) {
    int count = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const glm::u8vec4 p = image.at(x, y);
            const int r = p.r, g = p.g, b = p.b;
            if (team == 0 ? (b > 170 && b > r + 90 && g > 60 && g < b - 40)
                          : (r > 170 && r > g + 90 && r > b + 90))
                ++count;
        }
    return count;
}

TEST(ScreenshotTest, ArenaShowsSkyFloorAndBothTeams) {
    test::LogCapture logs;
    Window* window = nullptr;
    std::string why;
    auto engine = engineWithWindow(window, why);
    if (!engine) ZT_SKIP_FOR(Lack::gl) << "no GL window can be made here: " << why;
    auto& renderer = engine->addSubsystem<Renderer>(window);
    engine->addSubsystem<AnimationSystem>();
    ArenaVisuals::buildFallbackArena();
    EXPECT_EQ(ArenaVisuals::attach(engine->world().activeScene()), 20);
    ArenaVisuals::applyLook(ArenaVisuals::lookForMap(1));
    const ArenaBounds bounds = ArenaVisuals::bounds();
    ASSERT_TRUE(bounds.valid);
    EXPECT_EQ(ArenaVisuals::spawnShowcaseFighters(bounds, 5).size(), 10u);
    ArenaVisuals::overviewCamera(bounds);
    engine->run(10);
    Image image;
    renderer.captureNextFrame(&image);
    engine->step();
    ASSERT_EQ(image.width, window->width());
    ASSERT_FALSE(image.empty());
    if (const char* keep = std::getenv("ZINTAR_KEEP_SCREENSHOT")) writePng(image, keep);

    // Not one colour.
    int differing = 0;
    for (int y = 0; y < image.height; y += 7)
        for (int x = 0; x < image.width; x += 7)
            differing += image.at(x, y) != image.at(0, 0);
    EXPECT_GT(differing, 100);
    // Sky at the top of the picture.
    const RenderSettings& s = RenderSettings::current();
    int sky = 0;
    for (int x = 0; x < image.width; x += 4)
        sky += near(image.at(x, 2), s.skyZenith, 0.25f) || near(image.at(x, 2), s.skyHorizon, 0.25f);
    EXPECT_GT(sky, image.width / 4 / 2);
    // The floor fills much of the lower half: lit grey, neither sky blue nor black.
    int floor = 0, lower = 0;
    for (int y = image.height / 2; y < image.height; y += 3)
        for (int x = 0; x < image.width; x += 3, ++lower) {
            const glm::u8vec4 p = image.at(x, y);
            floor += std::abs(p.r - p.g) < 25 && std::abs(p.g - p.b) < 25 && p.r > 90 && p.r < 240;
        }
    EXPECT_GT(floor, lower / 3);
    // Both team colours on screen (outlines and markers).
    EXPECT_GT(teamPixels(image, 0), 20);
    EXPECT_GT(teamPixels(image, 1), 20);
    EXPECT_GT(renderer.stats().drawCalls, 30);
}

TEST(ScreenshotTest, MissingShaderStopsStartUpNamingTheFile) {
    test::LogCapture logs;
    Window* window = nullptr;
    std::string why;
    auto engine = engineWithWindow(window, why);
    if (!engine) ZT_SKIP_FOR(Lack::gl) << "no GL window can be made here: " << why;
    const test::TempDirInEnv content("ZINTAR_CONTENT", "no-shaders");
    const auto& dir = content.path();
    std::filesystem::create_directories(dir / "shaders");
    std::ofstream(dir / "shaders" / "lit.vert")
        << "#version 330 core\nvoid main() { gl_Position = vec4(0); }\n";
    try {
        engine->addSubsystem<Renderer>(window);
        ADD_FAILURE() << "the renderer started without its shaders";
    } catch (const std::runtime_error& e) {
        // The message names the first file that is missing, and that file really is missing.
        const std::string what = e.what();
        const std::string prefix = "missing shader file: ";
        ASSERT_EQ(what.rfind(prefix, 0), 0u) << what;
        const std::filesystem::path named = what.substr(prefix.size());
        EXPECT_EQ(named.parent_path(), dir / "shaders") << what;
        EXPECT_FALSE(std::filesystem::exists(named)) << what;
    }
}

#ifdef ZINTAR_EXECUTABLE
/// The command itself, under Xvfb when it is installed (otherwise on the offscreen driver).
TEST(ScreenshotTest, CommandWritesAPngOfTheArena) {
    if (!std::filesystem::exists(ZINTAR_EXECUTABLE)) ZT_SKIP_FOR(Lack::build) << "zintar is not built";
    const test::TempDir dir("screenshot-command");
    const auto out = dir / "arena.png";
    const bool xvfb = std::system("command -v xvfb-run > /dev/null 2>&1") == 0;
    const std::string command =
        std::string(xvfb ? "env SDL_VIDEODRIVER=x11 xvfb-run -a -s '-screen 0 1280x720x24' " : "") +
        ZINTAR_EXECUTABLE + " --screenshot " + out.string() + " --map 1 --frames 5 > /dev/null 2>&1";
    const int status = std::system(command.c_str());
    if (status != 0 && !std::filesystem::exists(out))
        ZT_SKIP_FOR(Lack::gl) << "no GL window for the command (" << command << ")";
    ASSERT_EQ(status, 0) << command;
    const Result<Image> read = readImage(out);
    ASSERT_TRUE(read) << read.error();
    const Image& image = read.value();
    EXPECT_EQ(image.width, 1280);
    EXPECT_EQ(image.height, 720);
    EXPECT_GT(teamPixels(image, 0), 50);
    EXPECT_GT(teamPixels(image, 1), 50);
}
#endif

}  // namespace
}  // namespace zt
