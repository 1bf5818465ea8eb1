// zintar-server: the room service of the game, over UDP and WebSocket.
//   zintar-server [--port P] [--ws-port P] [--bind ADDR] [--config FILE] [--redis HOST:PORT] [--advertise
//   HOST:PORT] [--advertise-ws HOST:PORT]
// The command line wins over the config file, which wins over the built-in defaults; of an option given
// twice the last one counts.
#include "ExitStatus.h"
#include "RoomServer.h"
#include "ServerConfig.h"
#include "ServerLog.h"

#include "platform/net/HostPort.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <optional>

int main(int argc, char** argv) {
    CLI::App app{"Zintar room server: rooms, members and their messages for the game's online matches"};
    std::optional<uint32_t> port;
    std::optional<int32_t> wsPort;
    std::optional<std::string> bind;
    std::string configFile;
    std::optional<std::string> redis;
    std::optional<std::string> advertise;
    std::optional<std::string> advertiseWebSocket;
    app.add_option("--port", port, "UDP port to listen on; 0 picks a free one (default 27015)")
        ->check(CLI::Range(0, 65535))
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.add_option("--ws-port", wsPort,
                   "TCP port for WebSocket connections (browsers); 0 picks a free one, -1 switches "
                   "WebSocket off (default 27016)")
        ->check(CLI::Range(-1, 65535))
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.add_option("--bind", bind, "IPv4 address to listen on (default 0.0.0.0, every interface)")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.add_option("--config", configFile, "JSON config file: port, limits and logging");
    const auto hostPort = [](const std::string& text) {
        return zt::net::parseHostPort(text) ? std::string() : "must be HOST:PORT, e.g. 127.0.0.1:6379";
    };
    app.add_option("--redis", redis,
                   "HOST:PORT of the Redis room directory: this server joins the pool of nodes that "
                   "share it (default: none, the server runs alone)")
        ->check(hostPort);
    app.add_option("--advertise", advertise,
                   "HOST:PORT where clients reach this node, given to members sent here by other "
                   "nodes (default: the bind address and port)")
        ->check(hostPort);
    app.add_option("--advertise-ws", advertiseWebSocket,
                   "HOST:PORT where browsers reach this node's WebSocket listener, given to WebSocket "
                   "members sent here by other nodes (default: the bind address and the WebSocket port)")
        ->check(hostPort);
    app.footer(
        "Exit status: 0 after SIGTERM or SIGINT; 2 when the command line or the configuration cannot be "
        "used (a bad option or value, a config file that cannot be read or is not valid, a log file that "
        "cannot be opened, an address or port it cannot listen on); the reason is on standard error, or in "
        "the log file once that is open.");
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::fprintf(stderr, "zintar-server: %s\nRun with --help for the options.\n", e.what());
        return zt::server::kExitUnusableConfig;
    }

    zt::server::ServerConfig config;
    if (!configFile.empty()) {
        auto read = zt::server::readServerConfig(configFile);
        if (!read) {
            std::fprintf(stderr, "zintar-server: %s\n", read.error().c_str());
            return zt::server::kExitUnusableConfig;
        }
        config = std::move(read).value();
    }
    if (port) config.port = static_cast<uint16_t>(*port);
    if (wsPort) config.webSocketPort = *wsPort;
    if (bind) config.bind = *bind;
    if (redis) config.directory.redis = *redis;
    if (advertise) config.directory.advertise = *advertise;
    if (advertiseWebSocket) config.directory.advertiseWebSocket = *advertiseWebSocket;

    if (auto log = zt::server::startServerLog(config); !log) {
        std::fprintf(stderr, "zintar-server: %s\n", log.error().c_str());
        return zt::server::kExitUnusableConfig;
    }
    return zt::server::runRoomServer(config);
}
