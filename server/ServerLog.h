#pragma once
// The server's log: every diagnostic line with its UTC time and level, to standard error or a file.
#include "ServerConfig.h"

namespace zt::server {

/// Routes the process's log lines as the config says. Fails when the log file cannot be opened.
Result<void> startServerLog(const ServerConfig& config);

}  // namespace zt::server
