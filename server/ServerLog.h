#pragma once
// The server's log: every diagnostic line with its UTC time and level, to standard error or a file.
#include "ServerConfig.h"

#include <cstdio>

namespace zt::server {

/// While it lives, the process's log lines go where the config says; when it ends, the log file is
/// closed and lines go back to standard error unstamped.
class ServerLog {
  public:
    /// Fails when the log file cannot be opened.
    static Result<ServerLog> start(const ServerConfig& config);
    ~ServerLog();
    ServerLog(ServerLog&& other) noexcept;
    ServerLog& operator=(ServerLog&&) = delete;
    ServerLog(const ServerLog&) = delete;
    ServerLog& operator=(const ServerLog&) = delete;

  private:
    explicit ServerLog(std::FILE* file) : _file(file) {}
    std::FILE* _file = nullptr;  ///< owned; null when the lines go to standard error
    bool _routing = true;        ///< false once moved from
};

}  // namespace zt::server
