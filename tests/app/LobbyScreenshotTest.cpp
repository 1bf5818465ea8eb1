// `zintar --screenshot FILE.png` without a map: the lobby of a first start in a real window (Xvfb or the
// offscreen driver), and the first-run preferences written beside it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Command.h"
#include "platform/render/Image.h"
#include "platform/render/Window.h"
#include "support/LogCapture.h"
#include "support/Skip.h"
#include "support/TempDir.h"

namespace zt {
namespace {

TEST(LobbyScreenshotTest, DrawsTheLobbyOfAFirstStartAndWritesItsPreferences) {
    test::LogCapture quiet;
    const test::TempDirInEnv config("ZINTAR_CONFIG_DIR", "lobby-screenshot");
    const auto& dir = config.path();
    const std::string png = (dir / "lobby.png").string();
    const app::ParsedCommandLine line = app::parseCommandLine({"--screenshot", png, "--frames", "40"});
    ASSERT_TRUE(line.run) << line.text;
    int status = -1;
    try {
        status = line.run();
    } catch (const WindowError& e) {
        ZT_SKIP_FOR(Lack::gl) << "no GL window: " << e.what();
    }
    ASSERT_EQ(status, 0);

    const Result<Image> read = readImage(png);
    ASSERT_TRUE(read) << read.error();
    const Image& image = read.value();
    ASSERT_EQ(image.width, 1280);
    // The play button, in the menu's orange, left of the middle.
    const glm::u8vec4 play = image.at(120, 490);  // left of its label
    EXPECT_GT(play.r, 200);
    EXPECT_NEAR(play.g, 163, 30);
    EXPECT_LT(play.b, 80);
    // The banner at the top centre.
    const glm::u8vec4 banner = image.at(450, 60);
    EXPECT_LT(banner.r, 60);
    EXPECT_GT(banner.b, 70);

    std::ifstream in(dir / "prefs.json");
    ASSERT_TRUE(in) << "the first-run preferences are written";
    const nlohmann::json prefs = nlohmann::json::parse(in);
    const auto& values = prefs.at("values");
    EXPECT_EQ(values.at("Nickname").get<std::string>().size(), 7u);
    EXPECT_FLOAT_EQ(values.at("InputSensitivity").get<float>(), 1.5f);
    EXPECT_FLOAT_EQ(values.at("InputSmooth").get<float>(), 0.105f);
}

}  // namespace
}  // namespace zt
