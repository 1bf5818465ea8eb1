#include "RoomServer.h"

#include "ExitStatus.h"
#include "PoolMembership.h"
#include "StatsLine.h"
#include "platform/core/Log.h"
#include "platform/net/EnetListener.h"
#include "platform/net/WebSocketListener.h"
#include "rules/GameRoomRules.h"

#include <poll.h>
#include <algorithm>

#include <csignal>
#include <cstdio>
#include <random>
#include <vector>

namespace zt::server {

namespace {

volatile std::sig_atomic_t stopSignal = 0;

void onStopSignal(int signal) {
    stopSignal = signal;
}

void catchStopSignals() {
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no restart: a wait in progress ends at once
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

/// Longest wait for traffic in one turn, so that a signal and the stats line are never far off.
constexpr int kTurnMs = 20;
/// How often silent connections are looked for.
constexpr double kTimeoutCheckMs = 250;
/// How long the members have to acknowledge "server shutdown" before their connections are dropped.
constexpr double kShutdownGraceMs = 1200;

/// Both listeners in one loop: one wait (the WebSocket library's, watching the UDP socket too) on every
/// socket of both, then each handles what is ready. Each listener's replies to the other's connections
/// go out in the same turn.
class Listeners {
  public:
    Listeners(std::unique_ptr<net::EnetListener> enet, std::unique_ptr<net::WebSocketListener> ws)
        : _enet(std::move(enet)), _ws(std::move(ws)) {
        if (_ws && !_ws->watch(_enet->socketHandle()))
            log::warn("websocket: cannot wait on the UDP socket too");
    }

    /// Waits up to `waitMs` for traffic on any socket and handles everything that arrived.
    void turn(int waitMs) {
        if (!_ws) return _enet->service(waitMs);
        _ws->turn(waitMs);  // the wait ends on UDP traffic too; a signal ends it early
        _enet->service(0);
        _enet->sendQueued();
    }

    std::size_t connections() const { return _enet->connections() + (_ws ? _ws->connections() : 0); }
    net::EnetListener& enet() { return *_enet; }
    net::WebSocketListener* ws() { return _ws.get(); }
    /// Whoever has not answered is dropped now.
    void close() {
        _ws.reset();
        _enet.reset();
    }

  private:
    std::unique_ptr<net::EnetListener> _enet;
    std::unique_ptr<net::WebSocketListener> _ws;
};

std::string listenerFigures(Listeners& listeners) {
    std::string line = fmt::format("listeners udp={}", listeners.enet().connections());
    if (net::WebSocketListener* ws = listeners.ws()) {
        const net::WebSocketListenerStats s = ws->stats();
        line += fmt::format(" websocket={} websocketMembers={} supersededRecords={} backlogClosed={}",
                            ws->connections(), ws->members(), s.supersededRecords, s.backlogClosed);
    }
    return line;
}

}  // namespace

int runRoomServer(const ServerConfig& config) {
    catchStopSignals();
    net::RoomCoreConfig coreConfig;
    coreConfig.maxMembersPerRoom =
        static_cast<uint8_t>(std::clamp<uint32_t>(config.maxMembersPerRoom, 1, 255));
    coreConfig.seed = std::random_device{}();  // room names differ from one run to the next
    coreConfig.limits.maxBytes = config.maxMessageBytes;
    coreConfig.gameVersions = config.gameVersions;
    std::unique_ptr<PoolMembership> pool = PoolMembership::fromConfig(config);
    if (pool) coreConfig.placement = pool->placement();
    coreConfig.quotas = config.quotas;
    coreConfig.quotas.maxMessageBytes = config.maxMessageBytes;
    applyGameRoomSettings(coreConfig);
    const net::TimeSource clock = net::steadyTimeSource();
    net::RoomHost host(coreConfig,
                       net::RoomHostConfig{.maxConnections = config.maxConnections,
                                           .connectionsPerAddress = config.connectionsPerAddress},
                       clock);

    net::EnetListenerConfig listenerConfig;
    listenerConfig.bind = config.bind;
    listenerConfig.port = config.port;
    listenerConfig.slots = config.maxConnections + 16;
    listenerConfig.maxMessageBytes = config.maxMessageBytes;
    listenerConfig.timeoutMs = config.timeoutMs;
    auto opened = net::EnetListener::open(host, listenerConfig);
    if (!opened) {
        log::error("{}", opened.error());
        return kExitUnusableConfig;
    }
    std::unique_ptr<net::EnetListener> enet = std::move(opened).value();
    const uint16_t udpPort = enet->port();

    std::unique_ptr<net::WebSocketListener> ws;
    if (config.webSocketPort >= 0) {
        net::WebSocketListenerConfig wsConfig;
        wsConfig.bind = config.bind;
        wsConfig.port = static_cast<uint16_t>(config.webSocketPort);
        wsConfig.maxConnections = config.maxConnections + 16;
        wsConfig.maxMessageBytes = config.maxMessageBytes;
        wsConfig.timeoutMs = config.timeoutMs;
        wsConfig.handshakeTimeoutMs = config.quotas.handshakeTimeoutMs;
        wsConfig.backedUpBytes = config.webSocket.backedUpBytes;
        wsConfig.maxBacklogBytes = config.webSocket.maxBacklogBytes;
        wsConfig.maxBacklogMs = config.webSocket.maxBacklogMs;
        wsConfig.dropSuperseded = config.webSocket.dropSuperseded;
        auto wsOpened = net::WebSocketListener::open(host, wsConfig);
        if (!wsOpened) {
            log::error("{}", wsOpened.error());
            return kExitUnusableConfig;
        }
        ws = std::move(wsOpened).value();
    }
    log::info("listening bind={} port={} maxConnections={} maxMembersPerRoom={}", config.bind, udpPort,
              config.maxConnections, config.maxMembersPerRoom);
    std::printf("listening bind=%s port=%u\n", config.bind.c_str(), static_cast<unsigned>(udpPort));
    if (ws) {
        log::info("websocket bind={} port={}", config.bind, ws->port());
        std::printf("websocket bind=%s port=%u\n", config.bind.c_str(), static_cast<unsigned>(ws->port()));
    }
    std::fflush(stdout);
    if (pool) pool->listening(config.bind, udpPort, ws ? ws->port() : 0);
    Listeners listeners(std::move(enet), std::move(ws));

    const double statsEveryMs = config.statsIntervalSeconds * 1000.0;
    double lastStatsAt = clock();
    double lastTickAt = lastStatsAt;
    net::RoomHostStats lastStats = host.stats();
    while (stopSignal == 0) {
        listeners.turn(kTurnMs);
        const double now = clock();
        if (pool) pool->tick(now);
        if (now - lastTickAt >= kTimeoutCheckMs) {
            host.core().tick(host.nowMs());
            host.flush();
            lastTickAt = now;
        }
        if (statsEveryMs > 0 && now - lastStatsAt >= statsEveryMs) {
            const net::RoomHostStats stats = host.stats();
            log::info("{}", statsLine(stats, lastStats, (now - lastStatsAt) / 1000.0));
            log::info("{}", listenerFigures(listeners));
            if (pool) log::info("{}", pool->statsLine());
            lastStats = stats;
            lastStatsAt = now;
        }
    }

    log::info("shutting down on signal {} connections={}", static_cast<int>(stopSignal),
              listeners.connections());
    if (pool) pool->withdraw(clock());
    host.shutdown();
    const double giveUpAt = clock() + kShutdownGraceMs;
    while (listeners.connections() > 0 && clock() < giveUpAt)
        listeners.turn(5);
    listeners.close();
    log::info("stopped");
    return kExitStopped;
}

}  // namespace zt::server
