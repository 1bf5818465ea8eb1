#pragma once
// How a member's connection reaches the service. A node of a pool listens on each carrier at its own
// address, so a member sent to another node must be given the address of the carrier it speaks.
#include <cstdint>

namespace zt::net {

enum class Carrier : uint8_t {
    datagram,   ///< UDP, the game's own transport
    webSocket,  ///< TCP WebSocket, what a browser can open
};

}  // namespace zt::net
