#pragma once
// The room directory in Redis, through hiredis: one blocking connection, each operation one script
// call (one round trip, atomic in Redis). Short time-outs keep a node's loop moving when Redis is slow
// or gone: a failed call drops the connection, and calls fail at once until the next reconnection
// attempt, one per `retryMs`. Scripts are loaded again after Redis restarts.
#include "server/directory/RoomDirectory.h"

#include <array>
#include <memory>
#include <string>

struct redisContext;

namespace zt::net {

struct RedisDirectoryConfig {
    std::string host = "127.0.0.1";
    uint16_t port = 6379;
    /// Put in front of every key, so that several pools (or tests) can share one Redis.
    std::string prefix = "zintar:";
    double connectTimeoutMs = 250;
    double commandTimeoutMs = 500;
    /// Milliseconds between reconnection attempts while Redis cannot be reached.
    double retryMs = 1000;
};

class RedisDirectory final : public RoomDirectory {
  public:
    explicit RedisDirectory(RedisDirectoryConfig config);
    ~RedisDirectory() override;
    RedisDirectory(const RedisDirectory&) = delete;
    RedisDirectory& operator=(const RedisDirectory&) = delete;

    Result<bool> publish(const NodePublish& update, double nowMs) override;
    Result<std::optional<Placement>> claimRandom(const std::string& appKey, const std::string& ticket,
                                                 double claimTtlMs, double nowMs,
                                                 Carrier carrier = Carrier::datagram) override;
    Result<NamedClaim> claimNamed(const std::string& appKey, const std::string& room,
                                  const std::string& ticket, double claimTtlMs, double nowMs,
                                  Carrier carrier = Carrier::datagram) override;
    Result<bool> claimHeld(const std::string& appKey, const std::string& room, const std::string& ticket,
                           double nowMs) override;
    Result<std::optional<Placement>> claimRandomOrHold(const std::string& appKey, const std::string& newName,
                                                       uint32_t maxMembers, const std::string& ticket,
                                                       double claimTtlMs, double nowMs,
                                                       Carrier carrier = Carrier::datagram) override;
    Result<NamedClaim> holdNamed(const std::string& appKey, const std::string& room, const std::string& node,
                                 uint32_t maxMembers, const std::string& ticket, double claimTtlMs,
                                 double nowMs, Carrier carrier, bool orJoin) override;
    Result<std::optional<NodeAddress>> leastLoaded(double nowMs,
                                                   Carrier carrier = Carrier::datagram) override;
    Result<bool> claimCode(const std::string& code, const std::string& appKey, double claimTtlMs,
                           double nowMs) override;
    Result<NamedClaim> claimByCode(const std::string& appKey, const std::string& code,
                                   const std::string& ticket, double claimTtlMs, double nowMs,
                                   Carrier carrier = Carrier::datagram) override;
    Result<DirectoryCounts> counts(double nowMs) override;
    Result<bool> withdraw(const std::string& node, double nowMs) override;

    /// Whether a connection is up now (it is made on the first call).
    bool connected() const { return _context != nullptr; }

    struct Reply;  // a parsed Redis reply

  private:
    enum Script {
        publishScript,
        claimRandomScript,
        claimNamedScript,
        claimHeldScript,
        leastLoadedScript,
        countsScript,
        withdrawScript,
        claimRandomOrHoldScript,
        holdNamedScript,
        claimCodeScript,
        claimByCodeScript,
        scriptCount
    };
    Result<Reply> run(Script script, std::vector<std::string> args);
    bool ensureConnected(std::string& error);
    void disconnect();

    RedisDirectoryConfig _config;
    redisContext* _context = nullptr;
    double _retryAt = 0;
    std::array<std::string, scriptCount> _sha;
};

}  // namespace zt::net
