#pragma once
// Offline play: a room service of one member in this process, reached through the same transport as
// the network, so that offline and online run the same client. It is the in-memory hub on the
// client's own clock, without a latency, and its answers are there by the time a request returns.
// Whatever room the game asks for (a random one, one by name, a new one), it gets the one local room:
// there is nobody to share it with.
#include "platform/net/NetClient.h"

#include <memory>

namespace zt::net {

/// The name of the local room when the game names none.
inline constexpr const char* kLocalRoomName = "offline room";

/// A transport into a local room of its own, timed by `clock`.
std::unique_ptr<NetTransport> makeLocalRoom(TimeSource clock);

/// What a NetClient takes to play offline: a fresh local room each time offline mode is switched on.
inline LocalRoomFactory localRooms() {
    return [](TimeSource clock) { return makeLocalRoom(std::move(clock)); };
}

}  // namespace zt::net
