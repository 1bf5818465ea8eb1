#pragma once
// What the default command (the game itself) reads from its command line.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/Engine.h"
#include "platform/render/Window.h"

namespace CLI {
class App;
}

namespace zt::app {

struct PlayOptions {
    bool headless = false;
    std::optional<long long> frames;  ///< absent: 300 headless, until the window closes otherwise
    std::optional<uint64_t> seed;     ///< absent: the system's entropy
    int map = 0;                      ///< 0: the lobby
    bool offline = false;
    std::optional<std::string> server;  ///< HOST[:PORT]; absent: the environment, the settings file
    bool fullscreen = false;
    int width = 1280;
    int height = 720;
    std::optional<float> renderScale;  ///< absent: the stored setting, else the screen's default
    std::string room;                  ///< a friend's private room to join from the lobby
    std::string page;                  ///< where the game's page is, for a private room's link

    EngineConfig engineConfig() const;
    WindowConfig windowConfig() const;
    /// Frames to run, or -1 to run until the window closes.
    long long frameCount() const;
};

void addPlayOptions(CLI::App& cli, PlayOptions& options);

}  // namespace zt::app
