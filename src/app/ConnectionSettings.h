#pragma once
// Where the game finds the room server, from outside the code. In order of precedence:
//   1. the command line:  zintar --server HOST[:PORT]   (or ws://HOST[:PORT]: by WebSocket)
//   2. the environment:   ZINTAR_SERVER=HOST[:PORT]
//   3. a settings file:   <config folder>/server.json,
//                         {"server": "HOST[:PORT]", "connectTimeoutMs": 5000, "timeoutMs": 10000}
//      (its two timeouts hold whichever source names the server)
//   4. the built-in default (this machine, the server's standard port)
// HOST is a name or an address; an IPv6 address goes in brackets ([::1] or [::1]:27015).
// Every source may name the server as ws://HOST[:PORT] (default port 27016): the connection is then a
// WebSocket over TCP instead of UDP, for networks that let nothing else through.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Result.h"
#include "platform/net/NetTransport.h"
#include "platform/wire/DefaultPorts.h"

namespace CLI {
class App;
}

namespace zt::app {

inline constexpr const char* kServerEnvironmentVariable = "ZINTAR_SERVER";
inline constexpr const char* kServerSettingsFile = "server.json";

struct ServerAddress {
    std::string host;
    uint16_t port = 0;
    bool webSocket = false;  ///< named as ws://
};

/// "HOST", "HOST:PORT", "[IPV6]" or "[IPV6]:PORT" (net::parseHostPort's forms); without a port,
/// `defaultPort`. Any of them after "ws://" (a trailing "/" allowed): by WebSocket, without a port
/// net::kDefaultWebSocketPort.
Result<ServerAddress> parseServerAddress(std::string_view text, uint16_t defaultPort);

struct ConnectionSettings {
    net::NetSettings net;
    /// Where the address came from: "--server", "ZINTAR_SERVER", the file's path, or "default".
    std::string source = "default";
    /// Sources that were given but could not be used, each with why; the next source was taken.
    std::vector<std::string> warnings;
};

/// Resolves the settings from the three sources. A bad --server value is an error (the caller stops);
/// a bad environment value or settings file is a warning and the next source is used. The file is only
/// read, never written.
Result<ConnectionSettings> resolveConnectionSettings(const std::optional<std::string>& commandLine,
                                                     const char* environment,
                                                     const std::filesystem::path& configDir);

/// The --server option of the commands that connect.
/// --room CODE: a friend's private room, checked as a code.
void addRoomCodeOption(CLI::App& cli, std::string& code);
/// The address of the game's page for a private room's link: `asked` (--page), else the page server on
/// the room server's host.
std::string pageAddressFor(const std::string& asked, const net::NetSettings& server);
void addServerOption(CLI::App& cli, std::optional<std::string>& server);

/// The same, from the process's environment and config folder.
Result<ConnectionSettings> connectionSettingsFor(const std::optional<std::string>& commandLine);

}  // namespace zt::app
