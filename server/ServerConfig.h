#pragma once
// What a room server is told at start: from built-in defaults, then a JSON config file, then the
// command line. A config file that cannot be read, is not JSON, names an unknown key or holds a value
// of the wrong type or outside its range stops the server with a message naming the file and the key:
// a server quietly running with a setting it did not understand is worse than one that does not start.
#include "platform/core/Result.h"
#include "platform/net/RoomQuotas.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace zt::server {

struct ServerConfig {
    /// IPv4 address to listen on. "0.0.0.0": every interface.
    std::string bind = "0.0.0.0";
    /// UDP port; 0 picks a free one (reported on the "listening" line). Range 0 to 65535.
    uint16_t port = 27015;
    /// TCP port for WebSocket connections (browsers), on the same address; 0 picks a free one
    /// (reported on the "websocket" line), -1 switches WebSocket off. Range -1 to 65535.
    int32_t webSocketPort = 27016;

    /// Connections at once; one more is refused as "server full". Range 1 to 4000 (the network
    /// library's 4095 peer slots, less a margin to refuse with a message rather than silence). Each
    /// turn of the server walks every slot: a server meant for fewer should say so.
    uint32_t maxConnections = 4000;
    /// Members in one room at most, whatever a creator asks for. Range 1 to 255.
    uint32_t maxMembersPerRoom = 64;
    /// Game versions served; empty: every version (members of different versions still never meet).
    /// A client of another version is refused with cause versionMismatch.
    std::vector<std::string> gameVersions;
    /// Silence after which a connection is lost, in milliseconds. Range 1000 to 120000.
    uint32_t timeoutMs = 10000;
    /// Largest message accepted, in bytes; larger ones are dropped before they are put together.
    /// Range 1024 to 4194304.
    uint32_t maxMessageBytes = 16 * 1024;
    /// Connections at once from one address; generous, since phones behind a carrier's shared address
    /// all come from one. Range 1 to 4000.
    uint32_t connectionsPerAddress = 64;
    /// What one connection, member and room may send and keep (the "limits" object of the file; units
    /// at each field of RoomQuotas). Its message size is maxMessageBytes.
    net::RoomQuotas quotas;

    /// Lowest level written: "info" or "warning".
    std::string logLevel = "info";
    /// Log file (appended to); empty: standard error.
    std::string logFile;
    /// Seconds between two stats lines; 0: none. Range 0 to 3600.
    uint32_t statsIntervalSeconds = 10;
    /// How a WebSocket connection that falls behind is treated (the "webSocket" object of the file).
    struct WebSocket {
        /// Bytes sent to a connection and not yet acknowledged above which its messages wait in the
        /// server, where stream records that a newer one supersedes are dropped. Range 1024 to 1048576.
        uint32_t backedUpBytes = 8 * 1024;
        /// Bytes waiting in the server for one connection above which it is closed (overLimit). Range
        /// 16384 to 67108864.
        uint32_t maxBacklogBytes = 512 * 1024;
        /// Milliseconds the oldest waiting message may wait before the connection is closed (overLimit).
        /// Range 1000 to 600000.
        uint32_t maxBacklogMs = 10000;
        /// Whether superseded stream records are dropped while a connection is backed up (off only to
        /// measure what that buys).
        bool dropSuperseded = true;
    } webSocket;
    /// The room directory that a pool of nodes shares. Without a Redis address the server runs alone.
    struct Directory {
        /// HOST:PORT of the Redis server; empty: no pool.
        std::string redis;
        /// HOST:PORT where clients reach this node; empty: the bind address and the listening port
        /// (127.0.0.1 when bound to every interface, which serves one machine only).
        std::string advertise;
        /// HOST:PORT where browsers (WebSocket members) reach this node; empty: the bind address and the
        /// WebSocket port, like `advertise`. Not listed when WebSocket is off.
        std::string advertiseWebSocket;
        /// This node's name, unique in the pool; empty: the advertised address.
        std::string node;
        /// Put before every Redis key, so that pools can share a Redis.
        std::string keyPrefix = "zintar:";
        /// Milliseconds between two heartbeats. Range 100 to 60000.
        uint32_t heartbeatMs = 1000;
        /// Milliseconds a node that stopped heart-beating stays listed with its rooms. Range 300 to
        /// 600000, and more than heartbeatMs.
        uint32_t expiryMs = 3000;
    } directory;
};

/// Reads `text` (the contents of `source`) over `base`.
Result<ServerConfig> parseServerConfig(const std::string& text, const std::string& source,
                                       ServerConfig base = {});
/// Reads the file over `base`.
Result<ServerConfig> readServerConfig(const std::filesystem::path& file, ServerConfig base = {});

}  // namespace zt::server
