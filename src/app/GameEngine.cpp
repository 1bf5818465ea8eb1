/*
 * Assembles the engine's services at startup and decides what carries network traffic. A caller
 * first opens the window, then hands its address, or null, and a transport to the function that
 * adds the remaining subsystems in a fixed order. On desktop the transport is a wrapper that
 * creates its real carrier only when a connection is opened, since the settings that decide it
 * arrive then. Missing resources degrade instead of stopping the start: a failed window is retried
 * offscreen, and an unreadable advertisement file gives a backend that serves none.
 */
#include "app/GameEngine.h"

#include <cstdlib>
#include <string>

#include "app/LabelSight.h"
#include "platform/adservice/AdService.h"
#include "platform/adservice/HouseAdBackend.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/net/NetClient.h"
#include "server/hub/LocalRoom.h"
#ifdef __EMSCRIPTEN__
#include "platform/net/browser/BrowserWebSocketTransport.h"
#else
#include "platform/net/native/EnetTransport.h"
#include "platform/net/native/WebSocketTransport.h"
#endif
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "platform/tween/TweenSystem.h"
#include "platform/ui/UiSystem.h"

namespace zt::app {

namespace {

/// The house advertisements, or nothing to serve when their file cannot be read.
std::unique_ptr<ads::AdBackend> adBackend() {
    Result<ads::HouseAdConfig> config = ads::HouseAdConfig::load(paths::content("ads/house.json"));
    if (config) return std::make_unique<ads::HouseAdBackend>(std::move(config).value());
    log::warn("ads: {}; no advertisements are served", config.error());
    return std::make_unique<ads::NullAdBackend>();
}

#ifndef __EMSCRIPTEN__
/// The desktop's transport: UDP, or WebSocket for a server named ws://, chosen at each connection (a
/// redirect keeps the carrier of the first).
class DesktopTransport final : public net::NetTransport {
  public:
    void open(const net::NetSettings& settings) override {
        // The null test is needed because _webSocket starts false: a first open with webSocket
        // false matches the flag, yet there is no carrier to use. Later opens of the same kind
        // reuse the existing object.
        if (!_current || settings.webSocket != _webSocket) {
            // The old carrier is closed before the assignment below destroys it.
            if (_current) _current->close();
            _webSocket = settings.webSocket;
            if (_webSocket)
                _current = std::make_unique<net::WebSocketTransport>();
            else
                _current = std::make_unique<net::EnetTransport>();
        }
        _current->open(settings);
    }
    void close() override {
        if (_current) _current->close();
    }
    // Before the first open there is no carrier, so the request is refused with false rather than
    // queued.
    bool send(const net::Request& request) override { return _current && _current->send(request); }
    void poll(std::vector<net::TransportEvent>& out) override {
        if (_current) _current->poll(out);
    }
    net::TransportStats stats() const override {
        return _current ? _current->stats() : net::TransportStats{};
    }

  private:
    std::unique_ptr<net::NetTransport> _current;
    // Describes _current, so it means something only once that is non-null.
    bool _webSocket = false;
};
#endif

}  // namespace

std::unique_ptr<net::NetTransport> gameTransport() {
#ifdef __EMSCRIPTEN__
    return std::make_unique<net::BrowserWebSocketTransport>();
#else
    return std::make_unique<DesktopTransport>();
#endif
}

Window& openGameWindow(Engine& engine, const WindowConfig& config) {
    try {
        return engine.addSubsystem<Window>(config);
    } catch (const WindowError& first) {
        const char* driver = std::getenv("SDL_VIDEODRIVER");
        // Offscreen was already the driver that failed, so a retry would only repeat it; the first
        // error goes to the caller.
        if (driver && std::string(driver) == "offscreen") throw;
        log::warn("{}; trying the offscreen video driver", first.what());
        // The final 1 overwrites a driver already set in the environment. This must come before
        // the second attempt, and it stays in force for the rest of the process.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        return engine.addSubsystem<Window>(config);
    }
}

GameServices addGameServices(Engine& engine, Window* window, bool nullAudio,
                             std::unique_ptr<net::NetTransport> transport) {
    if (window) engine.addSubsystem<Renderer>(window);
    installLabelSight(ui::installUi(engine));
    installTweens(engine);
    // The client's clock is the real time since startup times 1000, so 2.5 reads as 2500.
    auto& net = engine.addSubsystem<net::NetClient>(
        std::move(transport), [] { return Time::current().realtimeSinceStartup() * 1000.0; },
        net::localRooms());
    // Holds the engine by reference and asks for its world at each call, so the engine must
    // outlive this callback.
    net.sceneLoader([&engine](int i) { engine.world().loadScene(i); });
    engine.addSubsystem<PhysicsWorld>();
    engine.addSubsystem<AnimationSystem>();
    engine.addSubsystem<AudioSystem>(nullAudio ? AudioSystem::Output::null : AudioSystem::Output::automatic);
    engine.addSubsystem<ads::AdService>(adBackend());
    return GameServices{window};
}

}  // namespace zt::app
