#include "platform/wire/WebSocketClose.h"

namespace zt::net {

DisconnectCause causeOfCloseStatus(uint16_t status, bool wasOpen) {
    const DisconnectCause lost = wasOpen ? DisconnectCause::timeout : DisconnectCause::connectFailed;
    if (status < kCloseCauseBase || status >= kCloseCauseBase + kDisconnectCauseCount) return lost;
    const auto cause = static_cast<DisconnectCause>(status - kCloseCauseBase);
    // "none" is no reason to end a connection: the other side said nothing useful.
    return cause == DisconnectCause::none ? lost : cause;
}

}  // namespace zt::net
