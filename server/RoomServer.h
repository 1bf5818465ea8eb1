#pragma once
// One room server process: a room host behind a UDP listener, its log and its figures, until SIGTERM
// or SIGINT. On either signal every member is told "server shutdown", the connections close, and the
// process ends with status 0 within two seconds.
#include "ServerConfig.h"

namespace zt::server {

/// Once listening, writes one line to standard output for scripts and tests to wait for:
///   listening bind=127.0.0.1 port=40123
/// Returns the process's exit status (ExitStatus.h): stopped after a signal, unusable config when it
/// could not listen.
int runRoomServer(const ServerConfig& config);

}  // namespace zt::server
