// libFuzzer entry for the room server's receive path from the wire up: the server's network listener and
// room host (the game's rules, real quotas) on a loopback port get each input as the network would
// deliver it. The first byte picks the way in:
//   - a raw datagram from a stranger's socket: the transport's own framing (headers, commands, fragment
//     and acknowledgement fields) before any connection exists or for a forged one;
//   - a message from one of four connected members on either channel: reassembly, the listener's size
//     check, the decoder and the room with its rules, with state kept across inputs.
// Only loopback is used. The listener is serviced after every input, so replies and kicks happen too.
#include "platform/core/Log.h"
#include "platform/net/EnetLibrary.h"
#include "platform/net/EnetListener.h"
#include "platform/net/Protocol.h"
#include "platform/net/RoomHost.h"
#include "rules/GameRoomRules.h"

#include <arpa/inet.h>
#include <enet/enet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

using namespace zt;
using namespace zt::net;

namespace {

constexpr int kMembers = 4;

struct Wire {
    enet::LibraryToken library = enet::acquireLibrary();
    std::unique_ptr<RoomHost> host;
    std::unique_ptr<EnetListener> listener;
    ENetAddress address{};
    std::array<ENetHost*, kMembers> clients{};
    std::array<ENetPeer*, kMembers> peers{};
    int stranger = -1;
    sockaddr_in to{};

    Wire() {
        log::setEcho(false);
        RoomCoreConfig core;
        core.rules = server::gameRoomRules();
        host = std::make_unique<RoomHost>(core, RoomHostConfig{}, steadyTimeSource());
        EnetListenerConfig config;
        config.bind = "127.0.0.1";
        config.port = 0;
        config.slots = 64;
        config.maxMessageBytes = 16 * 1024;  // as the server's default
        auto opened = EnetListener::open(*host, config);
        if (!opened) std::abort();
        listener = std::move(opened).value();
        enet_address_set_host_ip(&address, "127.0.0.1");
        address.port = listener->port();
        for (int i = 0; i < kMembers; ++i)
            connectMember(i);
        stranger = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
        to.sin_family = AF_INET;
        to.sin_port = htons(listener->port());
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    }

    void connectMember(int i) {
        if (clients[static_cast<std::size_t>(i)]) enet_host_destroy(clients[static_cast<std::size_t>(i)]);
        ENetHost* client = enet_host_create(nullptr, 1, enet::kChannelCount, 0, 0);
        ENetPeer* peer =
            enet_host_connect(client, &address, enet::kChannelCount, static_cast<uint32_t>(kProtocolVersion));
        clients[static_cast<std::size_t>(i)] = client;
        peers[static_cast<std::size_t>(i)] = peer;
        for (int turn = 0; turn < 200 && peer->state != ENET_PEER_STATE_CONNECTED; ++turn) {
            pump();
            listener->service(1);
        }
        // Members say hello and meet in one room, so later inputs reach the room's logic.
        send(i, encodeRequest(HelloRequest{kProtocolVersion, "zintar", "1", "fuzz"}), 0);
        send(i,
             i == 0 ? encodeRequest(CreateRoomRequest{"", 8, true, true, {}})
                    : encodeRequest(JoinRandomRoomRequest{}),
             0);
        for (int turn = 0; turn < 20; ++turn) {
            pump();
            listener->service(0);
        }
    }

    void send(int i, std::span<const uint8_t> bytes, uint8_t channel) {
        ENetPeer* peer = peers[static_cast<std::size_t>(i)];
        if (!peer || peer->state != ENET_PEER_STATE_CONNECTED) return;
        const uint32_t flags = channel == enet::kReliableChannel ? ENET_PACKET_FLAG_RELIABLE : 0;
        ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), flags);
        if (enet_peer_send(peer, channel, packet) != 0) enet_packet_destroy(packet);
    }

    /// Services every member's host: sends what waits, drops what the server sent.
    void pump() {
        for (ENetHost* client : clients) {
            if (!client) continue;
            ENetEvent e;
            while (enet_host_service(client, &e, 0) > 0)
                if (e.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(e.packet);
        }
    }
};

Wire& wire() {
    static Wire* instance = new Wire();
    return *instance;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    Wire& w = wire();
    const uint8_t way = data[0];
    const std::vector<uint8_t> bytes(data + 1, data + size);
    if (way < 64) {
        (void)::sendto(w.stranger, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&w.to),
                       sizeof w.to);
    } else {
        const int member = way % kMembers;
        // A member that the server has dropped (kicked, over a quota) comes back in a new connection.
        if (w.peers[static_cast<std::size_t>(member)]->state != ENET_PEER_STATE_CONNECTED)
            w.connectMember(member);
        w.send(member, bytes, way & 0x80 ? enet::kReliableChannel : enet::kStreamChannel);
    }
    w.pump();
    w.listener->service(0);
    w.listener->service(0);
    return 0;
}
