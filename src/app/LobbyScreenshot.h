#pragma once
#include <string>

namespace zt::app {

/// What `zintar --screenshot FILE.png` reads from its command line.
struct ScreenshotOptions {
    std::string file;
    int map = 0;  ///< 0: the lobby
    long long frames = 45;
    int width = 1280;
    int height = 720;
};

/// `zintar --screenshot FILE.png [--frames N]` without a map: the lobby as a new player first sees it,
/// drawn in a real window after N frames of the virtual clock. It runs the real first start, so it also
/// writes the first-run preferences (nickname, look settings) to the preferences file.
int lobbyScreenshot(const ScreenshotOptions& options);

}  // namespace zt::app
