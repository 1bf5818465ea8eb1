#include "RoomServer.h"

#include "ExitStatus.h"
#include "PoolMembership.h"
#include "ServerListeners.h"
#include "StatsLine.h"
#include "platform/core/Log.h"
#include "rules/GameRoomRules.h"
#include "server/listen/EnetListener.h"
#include "server/listen/WebSocketListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

#include <cmath>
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
/// How long a turn may wait for traffic: never past the moment held stream records are due.
int turnWaitMs(net::RoomHost& host) {
    const double untilTick = host.msUntilStreamTick();
    if (untilTick < 0) return kTurnMs;
    return static_cast<int>(std::min<double>(kTurnMs, std::ceil(untilTick)));
}

/// How often silent connections are looked for.
constexpr double kTimeoutCheckMs = 250;
/// How long the members have to acknowledge "server shutdown" before their connections are dropped.
constexpr double kShutdownGraceMs = 1200;

/// Slots each listener keeps beyond maxConnections, so that a connection over the limit is still
/// there to be told "server full" rather than met with silence.
constexpr std::size_t kRefusalSlots = 16;

/// Whether a UDP socket of its own could bind `bind`:`port` now.
bool udpPortFree(const std::string& bind, uint16_t port) {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(port);
    const bool free = inet_pton(AF_INET, bind.c_str(), &at.sin_addr) == 1 &&
                      ::bind(fd, reinterpret_cast<const sockaddr*>(&at), sizeof at) == 0;
    close(fd);
    return free;
}

net::RoomCoreConfig roomCoreConfig(const ServerConfig& config, PoolMembership* pool,
                                   std::shared_ptr<const GameRoomRules> rules) {
    net::RoomCoreConfig core;
    core.maxMembersPerRoom = static_cast<uint8_t>(std::clamp<uint32_t>(config.maxMembersPerRoom, 1, 255));
    core.seed = std::random_device{}();  // room names differ from one run to the next
    core.gameVersions = config.gameVersions;
    if (pool) core.placement = pool->placement();
    core.quotas = config.quotas;
    // The core bounds a message twice, as a decoder input and as a quota: both are maxMessageBytes.
    core.limits.maxBytes = config.maxMessageBytes;
    core.quotas.maxMessageBytes = config.maxMessageBytes;
    core.rules = std::move(rules);
    core.maxActorNumber = highestActorNumber;
    return core;
}

net::EnetListenerConfig enetListenerConfig(const ServerConfig& config) {
    return {.bind = config.bind,
            .port = config.port,
            .slots = udpHostSlots(config.maxConnections, config.udpHosts) + kRefusalSlots,
            .sharePort = config.udpHosts > 1,
            .maxMessageBytes = config.maxMessageBytes,
            .timeoutMs = config.timeoutMs,
            .maxBacklogBytes = config.webSocket.maxBacklogBytes,
            .maxBacklogMs = config.webSocket.maxBacklogMs};
}

net::WebSocketListenerConfig webSocketListenerConfig(const ServerConfig& config) {
    return {.bind = config.bind,
            .port = static_cast<uint16_t>(config.webSocketPort),
            .maxConnections = config.maxConnections + kRefusalSlots,
            .maxMessageBytes = config.maxMessageBytes,
            .timeoutMs = config.timeoutMs,
            .handshakeTimeoutMs = static_cast<uint32_t>(config.quotas.handshakeTimeoutMs),
            .backedUpBytes = config.webSocket.backedUpBytes,
            .maxBacklogBytes = config.webSocket.maxBacklogBytes,
            .maxBacklogMs = config.webSocket.maxBacklogMs,
            .dropSuperseded = config.webSocket.dropSuperseded};
}

}  // namespace

int runRoomServer(const ServerConfig& config) {
    catchStopSignals();
    // The rules judge damage by the game's guns: without its catalogue the server cannot hold a match.
    Result<std::shared_ptr<GameRoomRules>> rules = gameRoomRules();
    if (!rules) {
        log::error("the game's rules cannot be made: {}", rules.error());
        return kExitUnusableConfig;
    }
    std::unique_ptr<PoolMembership> pool = PoolMembership::fromConfig(config);
    const net::TimeSource clock = net::steadyTimeSource();
    net::RoomHost host(roomCoreConfig(config, pool.get(), rules.value()),
                       net::RoomHostConfig{.maxConnections = config.maxConnections,
                                           .connectionsPerAddress = config.connectionsPerAddress,
                                           .streamTickMs = static_cast<double>(config.streamTickMs)},
                       clock);

    // The first host takes the port (a free one when 0); the others join it there. Hosts that share
    // a port would share it with another server of the same user too: a port already in use is refused
    // as for a single host.
    if (config.udpHosts > 1 && config.port != 0 && !udpPortFree(config.bind, config.port)) {
        log::error("cannot listen on {}:{} (address taken or not local)", config.bind, config.port);
        return kExitUnusableConfig;
    }
    std::vector<std::unique_ptr<net::EnetListener>> udp;
    net::EnetListenerConfig udpConfig = enetListenerConfig(config);
    for (uint32_t i = 0; i < config.udpHosts; ++i) {
        auto opened = net::EnetListener::open(host, udpConfig);
        if (!opened) {
            log::error("{}", opened.error());
            return kExitUnusableConfig;
        }
        udp.push_back(std::move(opened).value());
        udpConfig.port = udp.front()->port();
    }
    const uint16_t udpPort = udp.front()->port();

    std::unique_ptr<net::WebSocketListener> ws;
    if (config.webSocketPort >= 0) {
        auto wsOpened = net::WebSocketListener::open(host, webSocketListenerConfig(config));
        if (!wsOpened) {
            log::error("{}", wsOpened.error());
            return kExitUnusableConfig;
        }
        ws = std::move(wsOpened).value();
    }
    log::info("listening bind={} port={} udpHosts={} maxConnections={} maxMembersPerRoom={}", config.bind,
              udpPort, config.udpHosts, config.maxConnections, config.maxMembersPerRoom);
    std::printf("listening bind=%s port=%u\n", config.bind.c_str(), static_cast<unsigned>(udpPort));
    if (ws) {
        log::info("websocket bind={} port={}", config.bind, ws->port());
        std::printf("websocket bind=%s port=%u\n", config.bind.c_str(), static_cast<unsigned>(ws->port()));
    }
    std::fflush(stdout);
    if (pool) pool->listening(config.bind, udpPort, ws ? ws->port() : 0);
    ServerListeners listeners(std::move(udp), std::move(ws));

    const double statsEveryMs = config.statsIntervalSeconds * 1000.0;
    double lastStatsAt = clock();
    double lastTickAt = lastStatsAt;
    net::RoomHostStats lastStats = host.stats();
    while (stopSignal == 0) {
        listeners.turn(pool && pool->awaitingAnswers() ? 1 : turnWaitMs(host));
        host.flush();  // stream records due while no socket had traffic
        const double now = clock();
        if (pool) {
            pool->tick(now);
            host.core().resumePlacements(host.nowMs());
            host.flush();
        }
        if (now - lastTickAt >= kTimeoutCheckMs) {
            host.core().tick(host.nowMs());
            host.flush();
            lastTickAt = now;
        }
        if (statsEveryMs > 0 && now - lastStatsAt >= statsEveryMs) {
            const net::RoomHostStats stats = host.stats();
            log::info("{}", statsLine(stats, lastStats, (now - lastStatsAt) / 1000.0));
            log::info("{}", listeners.figures());
            log::info("{}", matchRefusalsLine(rules.value()->refusals()));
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
