/*
 * Routes the process-wide log through a sink that puts a UTC time and level before each line and
 * writes it to a file or standard error. The returned object stands for that routing: its
 * destructor undoes it, so the caller must hold on to it while stamped lines are wanted.
 */
#include "ServerLog.h"

#include "platform/core/Log.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace zt::server {

namespace {

std::string utcNow() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    // The calendar text stops at whole seconds, so the remainder is added: 5042 ms gives 42,
    // printed as 042.
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &tm);
    return fmt::format("{}.{:03}Z", text, ms);
}

}  // namespace

Result<ServerLog> ServerLog::start(const ServerConfig& config) {
    std::FILE* file = nullptr;
    if (!config.logFile.empty()) {
        file = std::fopen(config.logFile.c_str(), "a");
        if (!file)
            return Result<ServerLog>::failure(fmt::format("log file {} cannot be opened", config.logFile));
    }
    std::FILE* out = file ? file : stderr;
    const bool infoToo = config.logLevel == "info";
    log::setEcho(false);
    log::setSink([out, infoToo](log::Level level, std::string_view line) {
        if (level == log::Level::info && !infoToo) return;
        const char* tag = level == log::Level::info      ? "info"
                          : level == log::Level::warning ? "warn"
                          : level == log::Level::debug   ? "debug"
                                                         : "error";
        // A string_view need not end in a null, so its length bounds the print.
        std::fprintf(out, "%s %s %.*s\n", utcNow().c_str(), tag, static_cast<int>(line.size()), line.data());
        std::fflush(out);
    });
    return ServerLog(file);
}

ServerLog::ServerLog(ServerLog&& other) noexcept : _file(other._file), _routing(other._routing) {
    other._file = nullptr;
    other._routing = false;
}

ServerLog::~ServerLog() {
    if (!_routing) return;
    // The sink writes through the raw file pointer, so it is removed before the file is closed.
    log::setSink({});
    log::setEcho(true);
    if (_file) std::fclose(_file);
}

}  // namespace zt::server
