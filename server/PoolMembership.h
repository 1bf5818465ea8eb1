#pragma once
// This server as one node of a pool that shares a Redis room directory: the directory connection, the
// node's placement part that the room core asks, its heartbeat, and its figures for the stats line.
// Made only when the config names a Redis; otherwise the server runs alone as it always did.
#include "ServerConfig.h"
#include "server/directory/DirectoryNode.h"
#include "server/directory/RedisDirectory.h"

#include <memory>
#include <string>

namespace zt::server {

class PoolMembership {
  public:
    /// Null when `config` names no Redis.
    static std::unique_ptr<PoolMembership> fromConfig(const ServerConfig& config);

    net::RoomPlacement* placement() { return &_node; }
    /// Once the listeners are open: the addresses other nodes send members to. `webSocketPort` 0:
    /// WebSocket is off, and no WebSocket member is sent here.
    void listening(const std::string& bind, uint16_t port, uint16_t webSocketPort);
    /// Every turn of the server loop, before the core resumes the requests the directory answered.
    void tick(double nowMs) { _node.tick(nowMs); }
    /// Whether room requests wait for the directory's answers: the loop then turns at least once a
    /// millisecond, since an answer does not end its wait for traffic.
    bool awaitingAnswers() const { return _node.waiting() > 0; }
    /// On a clean stop: out of the directory at once, rooms and all.
    void withdraw(double nowMs) { _node.withdraw(nowMs); }

    const net::DirectoryFigures& figures() const { return _node.figures(); }
    /// "directory nodesSeen=3 roomsListed=6 ..." for the periodic log line.
    std::string statsLine() const;

    PoolMembership(const ServerConfig::Directory& config, net::RedisDirectoryConfig redis);

  private:
    ServerConfig::Directory _config;
    net::RedisDirectory _directory;
    net::DirectoryNode _node;
};

}  // namespace zt::server
