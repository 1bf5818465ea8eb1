#pragma once
// What a room server is told at start: from built-in defaults, then a JSON config file, then the
// command line. A config file that cannot be read, is not JSON, names an unknown key or holds a value
// of the wrong type or outside its range stops the server with a message naming the file and the key:
// a server quietly running with a setting it did not understand is worse than one that does not start.
//
// The members' initialisers are the defaults. What each one means, its file key, range and unit are in
// one table, ServerSettings.h, which the reader, the command line, the sample file and the tests walk.
#include "platform/core/Result.h"
#include "platform/wire/DefaultPorts.h"
#include "server/core/RoomQuotas.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace zt::server {

struct ServerConfig {
    std::string bind = "0.0.0.0";
    uint16_t port = net::kDefaultPort;
    int32_t webSocketPort = net::kDefaultWebSocketPort;
    uint32_t maxConnections = 4000;
    uint32_t maxMembersPerRoom = 64;
    std::vector<std::string> gameVersions;
    uint32_t timeoutMs = 10000;
    uint32_t maxMessageBytes = 16 * 1024;
    uint32_t connectionsPerAddress = 64;
    uint32_t streamTickMs = 50;
    uint32_t udpHosts = 1;
    /// The "limits" section; its defaults are the room core's own. Its message size is maxMessageBytes.
    net::RoomQuotas quotas;

    std::string logLevel = "info";
    std::string logFile;
    uint32_t statsIntervalSeconds = 10;
    /// The "webSocket" section: how a WebSocket connection that falls behind is treated.
    struct WebSocket {
        uint32_t backedUpBytes = 8 * 1024;
        uint32_t maxBacklogBytes = 512 * 1024;
        uint32_t maxBacklogMs = 10000;
        bool dropSuperseded = true;
    } webSocket;
    /// The "directory" section: the room directory that a pool of nodes shares. Without a Redis address
    /// the server runs alone.
    struct Directory {
        std::string redis;
        std::string advertise;
        std::string advertiseWebSocket;
        std::string node;
        std::string keyPrefix = "zintar:";
        uint32_t heartbeatMs = 1000;
        uint32_t expiryMs = 3000;
    } directory;
};

/// Reads `text` (the contents of `source`) over `base`.
Result<ServerConfig> parseServerConfig(const std::string& text, const std::string& source,
                                       ServerConfig base = {});
/// Reads the file over `base`.
Result<ServerConfig> readServerConfig(const std::filesystem::path& file, ServerConfig base = {});
/// Peer slots each UDP host needs for its share of `maxConnections` (refusal slots not counted): the
/// kernel spreads members over the hosts by their addresses, so each gets room for a quarter more
/// than an even share.
uint32_t udpHostSlots(uint32_t maxConnections, uint32_t udpHosts);

/// Checks what no single setting can: how settings stand to each other ("" when they fit).
std::string crossCheckServerConfig(const ServerConfig& config);

/// The config as a file of every setting, in the table's order, two spaces an indent, ending in a
/// newline: server/zintar-server.json is this for the defaults (`zintar-server --print-config`).
std::string formatServerConfig(const ServerConfig& config);
/// Every setting of the file, one paragraph each: its key, default, range and unit, and what it does
/// (`zintar-server --settings`).
std::string describeServerSettings();

}  // namespace zt::server
