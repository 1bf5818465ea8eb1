#pragma once
// How a WebSocket connection's end carries a DisconnectCause: the server closes with status
// 4000 + the cause's number (the cause's name as the reason text), a client closes with 1000. Any
// other status, or none, is a connection that was lost.
#include "platform/wire/NetTypes.h"

#include <cstdint>

namespace zt::net {

/// The first of the application's close statuses: 4000 + the cause's number.
inline constexpr uint16_t kCloseCauseBase = 4000;
/// A client's own ending.
inline constexpr uint16_t kCloseNormal = 1000;

/// The close status that carries `cause`.
constexpr uint16_t closeStatusOf(DisconnectCause cause) {
    return static_cast<uint16_t>(kCloseCauseBase + static_cast<uint8_t>(cause));
}

/// The cause a close status stands for. Before the connection was open, an ending without a cause is a
/// server that could not be reached (connectFailed); after, a lost connection (timeout). Statuses past
/// the known causes are taken as unknown causes and read as lost too.
DisconnectCause causeOfCloseStatus(uint16_t status, bool wasOpen);

}  // namespace zt::net
