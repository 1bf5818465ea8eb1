#pragma once
// The room service's standard ports: where a server listens and a client connects when neither is told
// otherwise. The page (web/pre.js) writes the WebSocket port in JavaScript;
// tests/web/server-choice.test.mjs holds it to this one.
#include <cstdint>

namespace zt::net {

/// UDP, for members over ENet.
inline constexpr uint16_t kDefaultPort = 27015;
/// TCP, for members over WebSocket: browsers, and desktops that name the server ws://HOST.
inline constexpr uint16_t kDefaultWebSocketPort = 27016;

}  // namespace zt::net
