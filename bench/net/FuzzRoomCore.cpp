// libFuzzer entry: the first byte picks the sending peer, the rest is its message. The room core keeps
// its state across inputs (four members in one room, two peers outside), so sequences of inputs reach
// the room logic, not only the decoder.
#include "platform/core/Log.h"
#include "rules/GameRoomRules.h"
#include "server/core/RoomCore.h"

#include <cstddef>
#include <cstdint>

using namespace zt::net;

namespace {

RoomCore& core() {
    static RoomCore* instance = [] {
        zt::log::setEcho(false);
        // The server's rules; rates high enough that most inputs reach the decoder and the room.
        RoomCoreConfig config;
        config.rules = zt::server::gameRoomRules().value();
        config.quotas.messagesPerSecond = 1e6;
        config.quotas.messageBurst = 1e6;
        config.quotas.bytesPerSecond = 1e9;
        config.quotas.byteBurst = 1e9;
        auto* c = new RoomCore(config);
        for (PeerId p = 1; p <= 6; ++p) {
            c->peerConnected(p, 0);
            c->handle(p, HelloRequest{kProtocolVersion, "zintar", "1", "p"}, 0);
        }
        c->handle(1, CreateRoomRequest{"", 8, true, true, {}}, 0);
        for (PeerId p = 2; p <= 4; ++p)
            c->handle(p, JoinRandomRoomRequest{}, 0);
        c->takeOutgoing();
        return c;
    }();
    return *instance;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static double now = 0;
    now += 1;
    std::span<const uint8_t> bytes(data + 1, size - 1);
    (void)decodeValue(bytes);
    (void)decodeServerMessage(bytes);
    const PeerId peer = 1 + data[0] % 7;
    RoomCore& c = core();
    if (data[0] >= 250) {
        // Now and then a member goes and comes back, so rooms empty and fill again.
        c.peerDisconnected(peer, now);
        c.peerConnected(peer, now);
        c.handle(peer, HelloRequest{kProtocolVersion, "zintar", "1", "again"}, now);
        c.handle(peer, JoinRandomRoomRequest{}, now);
    }
    c.receive(peer, bytes, now);
    if (static_cast<uint64_t>(now) % 64 == 0) c.tick(now);
    for (Outgoing& out : c.takeOutgoing())
        (void)encodeServerMessage(out.message);
    return 0;
}
