/*
 * Builds this server's node in a shared Redis directory from its configuration, announces where
 * the node can be reached, and formats its figures for the log. The configuration is turned into a
 * connection and a node first. The addresses follow in a separate step once the listeners are
 * open, because a configured port of 0 is only settled then. The stats line reads the node's
 * running figures and changes nothing.
 */
#include "PoolMembership.h"

#include "platform/core/Log.h"
#include "platform/wire/HostPort.h"

#include <fmt/format.h>

#include <random>

namespace zt::server {

// Callers must test the result before each use, since null is the normal outcome for a server that
// runs alone.
std::unique_ptr<PoolMembership> PoolMembership::fromConfig(const ServerConfig& config) {
    const ServerConfig::Directory& d = config.directory;
    if (d.redis.empty()) return nullptr;
    const auto redis = net::parseHostPort(d.redis);
    if (!redis) return nullptr;  // the config reader refuses this before we get here
    net::RedisDirectoryConfig rc;
    rc.host = redis->host;
    rc.port = redis->port;
    rc.prefix = d.keyPrefix;
    return std::make_unique<PoolMembership>(d, rc);
}

namespace {
net::DirectoryNodeConfig nodeConfig(const ServerConfig::Directory& d) {
    net::DirectoryNodeConfig c;
    c.node = d.node;
    c.heartbeatMs = d.heartbeatMs;
    c.ttlMs = d.expiryMs;
    // Two 32-bit draws fill the upper and lower halves of the 64-bit seed; the cast comes before
    // the shift because shifting a 32-bit value by 32 is undefined.
    c.seed = (uint64_t{std::random_device{}()} << 32) ^ std::random_device{}();
    // Redis is called from a thread of its own: a Redis that hangs never holds up a turn of the loop.
    c.ownThread = true;
    return c;
}
}  // namespace

// _node is built from _directory, so the class must keep declaring _directory first: members are
// initialised in declaration order, whatever the order here.
PoolMembership::PoolMembership(const ServerConfig::Directory& config, net::RedisDirectoryConfig redis)
    : _config(config), _directory(std::move(redis)), _node(_directory, nodeConfig(config)) {}

namespace {
/// The address given, or the bind address and `port` (127.0.0.1 when bound to every interface).
std::string advertised(const std::string& given, const char* option, const std::string& bind, uint16_t port) {
    // A given address is returned unchanged, port included, so it may differ from the port bound
    // here.
    if (!given.empty()) return given;
    const bool everyInterface = bind == "0.0.0.0" || bind.empty();
    if (everyInterface) {
        log::warn(
            "directory: no {} address given; other nodes send members to 127.0.0.1:{}, which serves "
            "this machine only",
            option, port);
    }
    return net::formatHostPort(everyInterface ? "127.0.0.1" : bind, port);
}
}  // namespace

void PoolMembership::listening(const std::string& bind, uint16_t port, uint16_t webSocketPort) {
    const std::string address = advertised(_config.advertise, "advertise", bind, port);
    _node.address(address);
    std::string webSocket = "off";
    // On port 0 the node gets no WebSocket address, and "off" appears only in the log line.
    if (webSocketPort != 0) {
        webSocket = advertised(_config.advertiseWebSocket, "advertiseWebSocket", bind, webSocketPort);
        _node.webSocketAddress(webSocket);
    } else if (!_config.advertiseWebSocket.empty()) {
        log::warn("directory: WebSocket is off, so advertiseWebSocket {} is not listed",
                  _config.advertiseWebSocket);
    }
    log::info(
        "directory: node {} at {} (WebSocket {}) joins the pool of Redis {} (heartbeat {} ms, expiry {} ms)",
        _node.config().node, address, webSocket, _config.redis, _config.heartbeatMs, _config.expiryMs);
}

std::string PoolMembership::statsLine() const {
    const net::DirectoryFigures& f = figures();
    // The average divides by the sum of the latency counts, not by f.lookups: counts of 3 and 1
    // with a 6 ms sum give 1.500. With no calls yet it prints 0.000 instead of dividing by zero.
    uint64_t calls = 0;
    for (uint64_t n : f.latencyCounts)
        calls += n;
    return fmt::format(
        "directory reachable={} nodesSeen={} roomsListed={} lookupsPerSec={:.1f} "
        "lookupMsAvg={:.3f} lookupMsP99AtMost={} lookups={} redirects={} failures={} unanswered={} "
        "waiting={} skippedPublishes={}",
        f.reachable ? 1 : 0, f.nodesSeen, f.roomsListed, f.lookupsPerSecond,
        calls ? f.latencySumMs / double(calls) : 0.0, f.latencyAtMostMs(0.99), f.lookups, f.redirects,
        f.failures, f.unanswered, _node.waiting(), f.skippedPublishes);
}

}  // namespace zt::server
