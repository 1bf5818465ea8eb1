/*
 * Shares one ENet initialisation through a counted token, and maps delivery kinds, addresses and
 * disconnect data to and from ENet's terms.
 */
#include "platform/sockets/EnetLibrary.h"

#include "platform/core/Log.h"

#include <enet/enet.h>

#include <mutex>

namespace zt::net::enet {

uint8_t channelOf(Delivery delivery) {
    return delivery == Delivery::reliable ? kReliableChannel : kStreamChannel;
}

uint32_t packetFlagsOf(Delivery delivery) {
    // Large stream records are cut into unreliable fragments too, rather than resent until they arrive.
    return delivery == Delivery::reliable ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNRELIABLE_FRAGMENT;
}

LibraryToken acquireLibrary() {
    static std::mutex mutex;
    static std::weak_ptr<void> current;
    std::lock_guard lock(mutex);
    // The static reference is weak, so it does not itself keep the library initialised; only
    // tokens held by users do.
    if (LibraryToken held = current.lock()) return held;
    if (enet_initialize() != 0) {
        log::error("net: the network library could not be initialised");
        return nullptr;
    }
    // The pointer is just a non-null marker that makes the token test true. Nothing is freed
    // through it; the deleter only shuts the library down.
    LibraryToken token(static_cast<void*>(&current), [](void*) {
        std::lock_guard inner(mutex);
        enet_deinitialize();
    });
    current = token;
    return token;
}

std::string describe(const ENetAddress& address) {
    char text[64] = {};
    if (enet_address_get_host_ip(&address, text, sizeof text) != 0) return fmt::format("?:{}", address.port);
    return fmt::format("{}:{}", text, address.port);
}

DisconnectCause causeFromData(uint32_t data, DisconnectCause otherwise) {
    // Accepts 1 to kDisconnectCauseCount - 1, so the cast cannot yield a value outside the enum's
    // range.
    if (data == 0 || data >= kDisconnectCauseCount) return otherwise;
    return static_cast<DisconnectCause>(data);
}

}  // namespace zt::net::enet
