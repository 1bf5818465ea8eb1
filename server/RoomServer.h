#pragma once
// One room server process: a room host behind its UDP listener and, unless switched off, its WebSocket
// listener, with its log, its figures and its place in a pool, until SIGTERM or SIGINT. On either signal
// every member is told "server shutdown", the connections close, and the process ends with status 0 within
// two seconds.
#include "ServerConfig.h"

namespace zt::server {

/// Once listening, writes one line to standard output for scripts and tests to wait for:
///   listening bind=127.0.0.1 port=40123
/// Returns the process's exit status (ExitStatus.h): stopped after a signal, unusable config when it
/// could not listen.
int runRoomServer(const ServerConfig& config);

}  // namespace zt::server
