// `zintar walkthrough --out DIR`: the whole game once, in a real window (a desktop, Xvfb, or SDL's
// offscreen driver when there is no display), tapped through by a script as a new player would: the
// lobby, play, the weapon selection, a fight, the settings panel, the end of the match, the lobby with
// the return interstitial. A PNG of each moment goes to DIR. The clock is the virtual one with a fresh
// preferences store, so every run shows the same first start. It also measures the frame time of the
// fight (the work of one frame, as the machine does it) and the peak memory.
#include <sys/resource.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <numeric>

#include "app/Command.h"
#include "app/GameEngine.h"
#include "app/GameScenes.h"
#include "app/Walkthrough.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/render/Image.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"

namespace zt::app {
namespace {

/// Measures the real time each frame takes while `measuring` is set.
class FrameClock : public Subsystem {
  public:
    bool measuring = false;
    std::vector<double> frameMs;
    void beginFrame() override { _start = std::chrono::steady_clock::now(); }
    void endFrame() override {
        if (!measuring) return;
        frameMs.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - _start).count());
    }

  private:
    std::chrono::steady_clock::time_point _start;
};

struct WalkthroughOptions {
    std::string out;
    uint64_t seed = 1;
    double fightSeconds = 20;
    int tab = 0;
    int card = 0;
    int width = 1280;
    int height = 720;
};

int walkthrough(const WalkthroughOptions& o) {
    const std::string* out = &o.out;
    std::filesystem::create_directories(*out);
    WindowConfig windowConfig;
    windowConfig.width = o.width;
    windowConfig.height = o.height;
    windowConfig.resizable = false;
    windowConfig.title = "Zintar walkthrough";

    EngineConfig config;
    config.headless = true;  // the virtual clock; the window is real
    config.memoryPrefs = true;
    config.seed = o.seed;
    Engine engine(config);
    auto& clock = engine.addSubsystem<FrameClock>();
    Window& window = openGameWindow(engine, windowConfig);
    addGameServices(engine, &window, true);
    auto* renderer = engine.subsystem<Renderer>();

    registerGameScenes(engine.world(), GameSceneOptions::standard());
    engine.world().loadSceneNow(0);

    Walkthrough walk(engine);
    walk.fightSeconds = o.fightSeconds;
    walk.tab = o.tab;
    walk.card = o.card;
    int shot = 0;
    walk.onMoment = [&](const std::string& name) {
        Image image;
        renderer->captureNextFrame(&image);
        engine.step();
        const auto file = std::filesystem::path(*out) / fmt::format("{:02}-{}.png", ++shot, name);
        if (const Result<void> written = writePng(image, file); !written)
            log::error("{}", written.error());
        else
            log::info("wrote {}", file.string());
    };
    walk.onFight = [&](bool fighting) { clock.measuring = fighting; };
    const bool ok = walk.run();
    const Walkthrough::Report& r = walk.report();
    log::info(
        "walkthrough: map {}, nickname '{}', lobby status '{}', chose '{}' (holding '{}'), player {} kills "
        "{} deaths, score {}:{}, '{}', {} fighters, interstitial {}",
        r.map, r.nickname, r.lobbyStatus, r.chosenWeapon, r.playerGun, r.playerKills, r.playerDeaths,
        r.scoreBlue, r.scoreRed, r.winnerText, r.fighters, r.interstitialShown ? "shown" : "not shown");
    if (!clock.frameMs.empty()) {
        std::vector<double> ms = clock.frameMs;
        std::sort(ms.begin(), ms.end());
        const double mean = std::accumulate(ms.begin(), ms.end(), 0.0) / static_cast<double>(ms.size());
        log::info(
            "walkthrough: match frames at {}x{}: {} frames, mean {:.1f} ms, median {:.1f} ms, 95% {:.1f} ms, "
            "max {:.1f} ms (the cap is 33.3 ms)",
            window.width(), window.height(), ms.size(), mean, ms[ms.size() / 2],
            ms[std::min(ms.size() - 1, ms.size() * 95 / 100)], ms.back());
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    log::info("walkthrough: peak memory {:.1f} MB", static_cast<double>(usage.ru_maxrss) / 1024.0);
    return ok ? 0 : 1;
}

const CommandRegistration registration{
    {"walkthrough", "play the game once by script in a window, saving a screenshot of each step", "",
     [](CLI::App& cli) -> CommandRun {
         auto o = std::make_shared<WalkthroughOptions>();
         cli.add_option("--out", o->out, "the folder for the screenshots")
             ->type_name("DIR")
             ->required()
             ->check([](const std::string& d) { return d.empty() ? std::string("needs a folder") : ""; });
         addSeedOption(cli, o->seed, "the random source's seed");
         cli.add_option("--fight", o->fightSeconds, "seconds of game time the autopilot fights for")
             ->type_name("SECONDS")
             ->check(CLI::Range(1.0, 600.0))
             ->capture_default_str();
         cli.add_option("--tab", o->tab, "weapon tab: 0 assault rifles, 1 sniper rifles, 2 SMGs")
             ->check(CLI::Range(0, 2))
             ->capture_default_str();
         cli.add_option("--card", o->card, "the weapon card taken on the tab, from 0")
             ->check(CLI::Range(0, 15))
             ->capture_default_str();
         addWindowSizeOptions(cli, o->width, o->height);
         return [o] { return walkthrough(*o); };
     }}};

}  // namespace
}  // namespace zt::app
