#include "RoomServer.h"

#include "PoolMembership.h"
#include "StatsLine.h"
#include "platform/core/Log.h"
#include "platform/net/EnetListener.h"
#include "rules/GameRoomRules.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <random>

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
    coreConfig.rules = gameRoomRules();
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
        return 1;
    }
    std::unique_ptr<net::EnetListener> listener = std::move(opened).value();
    log::info("listening bind={} port={} maxConnections={} maxMembersPerRoom={}", config.bind,
              listener->port(), config.maxConnections, config.maxMembersPerRoom);
    std::printf("listening bind=%s port=%u\n", config.bind.c_str(), static_cast<unsigned>(listener->port()));
    std::fflush(stdout);
    if (pool) pool->listening(config.bind, listener->port());

    const double statsEveryMs = config.statsIntervalSeconds * 1000.0;
    double lastStatsAt = clock();
    double lastTickAt = lastStatsAt;
    net::RoomHostStats lastStats = host.stats();
    while (stopSignal == 0) {
        listener->service(kTurnMs);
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
            if (pool) log::info("{}", pool->statsLine());
            lastStats = stats;
            lastStatsAt = now;
        }
    }

    log::info("shutting down on signal {} connections={}", static_cast<int>(stopSignal),
              listener->connections());
    if (pool) pool->withdraw(clock());
    host.shutdown();
    const double giveUpAt = clock() + kShutdownGraceMs;
    while (listener->connections() > 0 && clock() < giveUpAt)
        listener->service(5);
    listener.reset();  // whoever has not answered is dropped now
    log::info("stopped");
    return 0;
}

}  // namespace zt::server
