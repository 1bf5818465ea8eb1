// libFuzzer entry for the room server's receive path from the wire up: the server's network listener and
// room host (the game's rules, real quotas) on a loopback port get each input as the network would
// deliver it. The first byte picks the way in:
//   - a raw datagram from a stranger's socket: the transport's own framing (headers, commands, fragment
//     and acknowledgement fields) before any connection exists or for a forged one;
//   - a message from one of four connected members on either channel: reassembly, the listener's size
//     check, the decoder and the room with its rules, with state kept across inputs;
//   - from a member over WebSocket, on the same host: the input as one binary message (the WebSocket
//     listener's reassembly and size check, then the same decoder and room), or as raw bytes on its
//     stream (the library's frame parser, fragments, control frames); a member that was closed comes
//     back with a new upgrade.
// Only loopback is used. The listeners are serviced after every input, so replies and kicks happen too.
#include "platform/core/Log.h"
#include "platform/sockets/EnetLibrary.h"
#include "platform/wire/Protocol.h"
#include "rules/GameRoomRules.h"
#include "server/core/RoomHost.h"
#include "server/listen/EnetListener.h"
#include "server/listen/WebSocketListener.h"

#include <arpa/inet.h>
#include <enet/enet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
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
    std::unique_ptr<WebSocketListener> ws;
    int wsMember = -1;  ///< an upgraded connection, or -1

    Wire() {
        log::setEcho(false);
        RoomCoreConfig core;
        core.rules = server::gameRoomRules().value();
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
        WebSocketListenerConfig wsConfig;
        wsConfig.maxMessageBytes = config.maxMessageBytes;
        wsConfig.maxConnections = 64;
        auto wsOpened = WebSocketListener::open(*host, wsConfig);
        if (!wsOpened) std::abort();
        ws = std::move(wsOpened).value();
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

    /// A new WebSocket member: the upgrade, then its hello and a random join.
    void connectWebSocketMember() {
        if (wsMember >= 0) ::close(wsMember);
        wsMember = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in at = to;
        at.sin_port = htons(ws->port());
        if (::connect(wsMember, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0) std::abort();
        const std::string upgrade =
            "GET /zintar/" + std::to_string(kProtocolVersion) +
            " HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
            "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
        ::send(wsMember, upgrade.data(), upgrade.size(), MSG_NOSIGNAL);
        std::string reply;
        for (int turn = 0; turn < 200 && reply.find("\r\n\r\n") == std::string::npos; ++turn) {
            ws->turn(0);
            pollfd p{wsMember, POLLIN, 0};
            char c = 0;
            while (reply.find("\r\n\r\n") == std::string::npos && ::poll(&p, 1, 0) > 0 &&
                   ::recv(wsMember, &c, 1, 0) == 1)
                reply.push_back(c);
        }
        sendFrame(encodeRequest(HelloRequest{kProtocolVersion, "zintar", "1", "fuzz"}));
        sendFrame(encodeRequest(JoinRandomRoomRequest{}));
    }

    /// One binary message from the WebSocket member, masked as a client's must be.
    void sendFrame(std::span<const uint8_t> payload) {
        std::vector<uint8_t> frame{0x82};
        const std::size_t n = payload.size();
        if (n < 126) {
            frame.push_back(static_cast<uint8_t>(0x80 | n));
        } else {
            frame.insert(frame.end(), {0x80 | 126, static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)});
        }
        const uint8_t mask[4] = {0x5a, 0x17, 0xc3, 0x08};
        frame.insert(frame.end(), mask, mask + 4);
        for (std::size_t i = 0; i < n; ++i)
            frame.push_back(payload[i] ^ mask[i % 4]);
        ::send(wsMember, frame.data(), frame.size(), MSG_NOSIGNAL);
    }

    /// Drops what the server sent the WebSocket member; true while its connection stands.
    bool drainWebSocketMember() {
        if (wsMember < 0) return false;
        uint8_t buffer[4096];
        for (;;) {
            const ssize_t n = ::recv(wsMember, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n > 0) continue;
            if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
                ::close(wsMember);
                wsMember = -1;
                return false;
            }
            return true;
        }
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
    if (way >= 48 && way < 64) {
        if (!w.drainWebSocketMember()) w.connectWebSocketMember();
        if (way & 1)
            (void)::send(w.wsMember, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        else if (bytes.size() < 65536)
            w.sendFrame(bytes);
        w.ws->turn(0);
        w.ws->turn(0);
        w.drainWebSocketMember();
    } else if (way < 64) {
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
    w.ws->turn(0);
    return 0;
}
