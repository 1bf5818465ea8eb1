#pragma once
// What the native WebSocket listener and transport share about the WebSocket library: its log lines
// go to ours.
namespace zt::net::websocket {

/// The library's warnings and errors go to our log (once per process; later calls do nothing).
void routeLibraryLog();

}  // namespace zt::net::websocket
