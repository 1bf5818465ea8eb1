/*
 * Works out which room server to connect to and with which timeouts, and declares the command line
 * options for it. resolveConnectionSettings() starts from the defaults and applies the settings
 * file, the environment and the command line in that order, so the strongest source is written
 * last. Each source goes through parseServerAddress(), and an accepted one replaces host, port and
 * transport together. Only a bad command line value is a failure; the other two leave a warning.
 */
#include "app/ConnectionSettings.h"
#include "platform/wire/RoomCode.h"

#include <fmt/format.h>
#include <CLI/CLI.hpp>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/core/JsonFields.h"
#include "platform/core/Paths.h"
#include "platform/wire/HostPort.h"

namespace zt::app {

namespace {

/// Reads the settings file into `settings`; false (with why) when it is there but unusable.
Result<void> readSettingsFile(const std::filesystem::path& file, ConnectionSettings& settings) {
    std::ifstream in(file);
    if (!in) return Result<void>::failure(file.string() + ": cannot be read");
    std::stringstream text;
    text << in.rdbuf();
    // The last argument turns exceptions off: malformed text comes back as a discarded value,
    // tested next.
    const nlohmann::json json = nlohmann::json::parse(text.str(), nullptr, false);
    if (json.is_discarded() || !json.is_object())
        return Result<void>::failure(file.string() + ": not a JSON object");
    JsonFields fields([&](std::string_view field, std::string_view problem) {
        return fmt::format("{}: \"{}\" {}", file.string(), field, problem);
    });
    // Required even in a file meant only for timeouts: without a usable server name nothing in the
    // file is applied.
    const nlohmann::json* server = fields.find(json, "", "server", JsonFields::required);
    const std::optional<std::string> named = server ? fields.text(*server, "server") : std::nullopt;
    if (!named) return Result<void>::failure(fields.error() + ", like \"host:27015\"");
    Result<ServerAddress> address = parseServerAddress(*named, net::kDefaultPort);
    if (!address) return Result<void>::failure(file.string() + ": \"server\": " + address.error());
    // Works on a copy, so a bad timeout further down leaves `settings` untouched, address
    // included.
    net::NetSettings net = settings.net;
    net.host = address->host;
    net.port = address->port;
    net.webSocket = address->webSocket;
    // The two waits: for the server's answer when connecting, and for a word from it once connected.
    for (const auto& [key, field] : {std::pair{"connectTimeoutMs", &net::NetSettings::connectTimeoutMs},
                                     std::pair{"timeoutMs", &net::NetSettings::timeoutMs}}) {
        const nlohmann::json* value = fields.find(json, "", key);
        // An absent timeout keeps the value already in `net`.
        if (!value) continue;
        if (!fields.number(*value, key, {.min = 100, .max = 120000}))
            return Result<void>::failure(fields.error());
        net.*field = value->get<double>();
    }
    settings.net = net;
    settings.source = file.string();
    return Result<void>::success();
}

}  // namespace

Result<ServerAddress> parseServerAddress(std::string_view text, uint16_t defaultPort) {
    const auto fail = [&](const std::string& why) {
        return Result<ServerAddress>::failure("\"" + std::string(text) + "\" is not HOST[:PORT]: " + why);
    };
    ServerAddress out{{}, defaultPort};
    std::string_view rest = text;
    if (rest.starts_with("wss://")) return fail("the game speaks plain ws://, not wss://");
    if (rest.starts_with("ws://")) {
        rest.remove_prefix(5);
        if (rest.ends_with('/')) rest.remove_suffix(1);
        out.webSocket = true;
        out.port = net::kDefaultWebSocketPort;
    }
    Result<net::HostPort> address = net::parseHostPort(rest, out.port);
    if (!address) return fail(address.error());
    out.host = std::move(address->host);
    out.port = address->port;
    return out;
}

Result<ConnectionSettings> resolveConnectionSettings(const std::optional<std::string>& commandLine,
                                                     const char* environment,
                                                     const std::filesystem::path& configDir) {
    ConnectionSettings settings;
    const std::filesystem::path file = configDir / kServerSettingsFile;
    std::error_code ignored;
    // A missing file is normal and gives no warning. The error_code overload also treats a failed
    // lookup as missing instead of throwing.
    if (std::filesystem::exists(file, ignored)) {
        // Read first: its connect timeout holds whichever source names the address.
        if (Result<void> read = readSettingsFile(file, settings); !read)
            settings.warnings.push_back(read.error() + "; the file is left as it is");
    }
    // Null and empty both mean unset.
    if (environment && *environment) {
        Result<ServerAddress> address = parseServerAddress(environment, net::kDefaultPort);
        if (address) {
            settings.net.host = address->host;
            settings.net.port = address->port;
            settings.net.webSocket = address->webSocket;
            settings.source = kServerEnvironmentVariable;
        } else {
            settings.warnings.push_back(std::string(kServerEnvironmentVariable) + ": " + address.error());
        }
    }
    if (commandLine) {
        Result<ServerAddress> address = parseServerAddress(*commandLine, net::kDefaultPort);
        // A bad value typed by the user is not passed over for a weaker source, so this ends in
        // failure, unlike the two above.
        if (!address) return Result<ConnectionSettings>::failure("--server " + address.error());
        settings.net.host = address->host;
        settings.net.port = address->port;
        settings.net.webSocket = address->webSocket;
        settings.source = "--server";
    }
    return settings;
}

// The text is stored unchecked and parsed in resolveConnectionSettings(). Without the option
// `server` stays empty and the weaker sources decide.
void addServerOption(CLI::App& cli, std::optional<std::string>& server) {
    cli.add_option("--server", server,
                   "the room server, HOST[:PORT] over UDP or ws://HOST[:PORT] over WebSocket (default: "
                   "$ZINTAR_SERVER, else server.json in the config folder, else 127.0.0.1:" +
                       std::to_string(net::kDefaultPort) + ")")
        ->type_name("HOST[:PORT]");
}

void addRoomCodeOption(CLI::App& cli, std::string& code) {
    cli.add_option("--room", code,
                   "join a friend's private room by its code (any case; spaces and dashes ignored)")
        ->type_name("CODE")
        ->check([](const std::string& typed) -> std::string {
            // An empty string means accepted. The check only tests: `code` receives the text as
            // typed, not its normalised form.
            if (net::room_code::normalise(typed)) return {};
            return "\"" + typed + "\" is not a room code: six letters and digits, like ABC234";
        });
}

std::string pageAddressFor(const std::string& asked, const net::NetSettings& server) {
    if (!asked.empty()) return asked;
    // The page server of `./run web` on the room server's host, which a phone on the same network
    // opens to join; a deployment that serves the page elsewhere names it with --page.
    const std::string host =
        server.host.find(':') != std::string::npos ? "[" + server.host + "]" : server.host;
    // A colon in the host marks an IPv6 address, which is bracketed so that its colons are not
    // mistaken for the one before the port. The room server's own port plays no part here.
    return "http://" + host + ":8080/zintar.html";
}

Result<ConnectionSettings> connectionSettingsFor(const std::optional<std::string>& commandLine) {
    // getenv() returns null for an unset variable, which resolveConnectionSettings() takes as no
    // address given.
    return resolveConnectionSettings(commandLine, std::getenv(kServerEnvironmentVariable),
                                     paths::configDir());
}

}  // namespace zt::app
