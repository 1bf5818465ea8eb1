#pragma once
// ENet's process-wide set-up, shared by every host in the process: the first user initialises the
// library, the last one to go deinitialises it. Also the channel layout both ends agree on.
#include "platform/wire/NetTypes.h"

#include <cstdint>
#include <memory>
#include <string>

struct _ENetAddress;

namespace zt::net::enet {

/// Room operations, events, properties and calls: reliable and ordered.
inline constexpr uint8_t kReliableChannel = 0;
/// Observed-stream records: unreliable, sequenced (a late record behind a newer one is dropped).
inline constexpr uint8_t kStreamChannel = 1;
inline constexpr std::size_t kChannelCount = 2;

uint8_t channelOf(Delivery delivery);
uint32_t packetFlagsOf(Delivery delivery);

/// Keeps the library initialised while held. Empty when initialisation failed.
using LibraryToken = std::shared_ptr<void>;
LibraryToken acquireLibrary();

/// "host:port" for log lines.
std::string describe(const _ENetAddress& address);

/// Milliseconds from `then` to `now` on ENet's clock, which wraps around; 0 when `then` is the later
/// (the clock follows the system's time of day, which may step back).
inline uint32_t elapsedMs(uint32_t then, uint32_t now) {
    const auto d = static_cast<int32_t>(now - then);
    return d > 0 ? static_cast<uint32_t>(d) : 0;
}

/// The cause that a disconnect's data carries; 0 and unknown values read as `otherwise`.
DisconnectCause causeFromData(uint32_t data, DisconnectCause otherwise);

}  // namespace zt::net::enet
