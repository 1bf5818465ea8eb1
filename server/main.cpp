// zintar-server: the room service of the game, over UDP and WebSocket.
//   zintar-server [--port P] [--ws-port P] [--bind ADDR] [--config FILE] [--redis HOST:PORT] [--advertise
//   HOST:PORT] [--advertise-ws HOST:PORT] [--print-config] [--settings]
// The command line wins over the config file, which wins over the built-in defaults; of an option given
// twice the last one counts. The options that set a setting come from its row in ServerSettings.h.
#include "ExitStatus.h"
#include "RoomServer.h"
#include "ServerConfig.h"
#include "ServerLog.h"
#include "ServerSettings.h"

#include "platform/wire/HostPort.h"

#include <fmt/format.h>
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <type_traits>

namespace {

/// One command-line option per setting that has one, bound to that setting's member of `given`; its
/// help ends with the default when that is not empty.
void addSettingOptions(CLI::App& app, zt::server::ServerConfig& given) {
    const zt::server::ServerConfig defaults;
    const auto hostPort = [](const std::string& text) {
        const auto address = zt::net::parseHostPort(text);
        return address ? std::string() : "must be HOST:PORT, e.g. 127.0.0.1:6379 (" + address.error() + ")";
    };
    zt::server::forEachServerSetting(
        [&](const zt::server::ServerSetting& setting, auto& member, const auto& byDefault) {
            if (setting.option.empty()) return;
            using T = std::decay_t<decltype(member)>;
            std::string help(setting.help);
            const std::string defaultText = nlohmann::json(byDefault).dump();
            if (defaultText != "\"\"") help += fmt::format(" (default {})", defaultText);
            CLI::Option* option = app.add_option(std::string(setting.option), member, help)
                                      ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
            if constexpr (std::is_arithmetic_v<T>) option->check(CLI::Range(setting.min, setting.max));
            if (setting.hostPort) option->check(hostPort);
        },
        given, defaults);
}

/// Each setting whose option was given, from `given` into `config`.
void applySettingOptions(const CLI::App& app, const zt::server::ServerConfig& given,
                         zt::server::ServerConfig& config) {
    zt::server::forEachServerSetting(
        [&](const zt::server::ServerSetting& setting, const auto& from, auto& to) {
            if (!setting.option.empty() && app.count(std::string(setting.option)) > 0) to = from;
        },
        given, config);
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Zintar room server: rooms, members and their messages for the game's online matches"};
    zt::server::ServerConfig given;
    addSettingOptions(app, given);
    std::string configFile;
    bool printConfig = false;
    bool listSettings = false;
    app.add_option("--config", configFile,
                   "JSON config file of any of the settings (--settings lists them; "
                   "server/zintar-server.json holds each at its default)");
    app.add_flag("--print-config", printConfig,
                 "print the settings in effect (defaults, the config file, the options) as a config file "
                 "and exit");
    app.add_flag("--settings", listSettings,
                 "list every setting of the config file with its default, range and meaning, and exit");
    app.footer(
        "Exit status: 0 after SIGTERM or SIGINT (and after --help, --print-config or --settings); 2 when the "
        "command line or the configuration cannot be "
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
    if (listSettings) {
        std::fputs(zt::server::describeServerSettings().c_str(), stdout);
        return zt::server::kExitStopped;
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
    applySettingOptions(app, given, config);
    if (const std::string error = zt::server::crossCheckServerConfig(config); !error.empty()) {
        std::fprintf(stderr, "zintar-server: %s\n", error.c_str());
        return zt::server::kExitUnusableConfig;
    }
    if (printConfig) {
        std::fputs(zt::server::formatServerConfig(config).c_str(), stdout);
        return zt::server::kExitStopped;
    }

    auto log = zt::server::ServerLog::start(config);
    if (!log) {
        std::fprintf(stderr, "zintar-server: %s\n", log.error().c_str());
        return zt::server::kExitUnusableConfig;
    }
    return zt::server::runRoomServer(config);  // the log file closes after the last line
}
