#pragma once
// How the server process ends, for scripts and service managers: a configuration that cannot be used
// is one status whatever was wrong with it (a bad option, an unreadable or invalid file, a log file that
// cannot be opened, an address or port it cannot listen on), so a supervisor can tell "fix the setup"
// from "it ran and stopped".
namespace zt::server {

/// Stopped by SIGTERM or SIGINT after telling every member.
inline constexpr int kExitStopped = 0;
/// The command line or the configuration cannot be used; a message on standard error says why.
inline constexpr int kExitUnusableConfig = 2;

}  // namespace zt::server
