// zintar-bare-relay: the least a room relay can do over ENet, as the floor that the room server is
// measured against under the same load driver (bench_server). It knows rooms by name and nothing else:
// a creation or a join by name puts the member in that room and answers with who it is; a ping is sent
// back to its sender; everything else goes as it came, on its channel, to every other member of the
// sender's room, sent at the next turn. No rules, quotas, decoding of the traffic or records
// held for a tick.
//
//   zintar-bare-relay [--port P] [--slots N]    prints "listening port=P", runs until SIGTERM/SIGINT
//
// Binds 127.0.0.1 only: it is a benchmark's stand-in, not a server.
#include "platform/sockets/EnetLibrary.h"
#include "platform/wire/Protocol.h"

#include <enet/enet.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

using namespace zt::net;

namespace {

volatile std::sig_atomic_t stopSignal = 0;
void onStop(int signal) {
    stopSignal = signal;
}

struct Member {
    std::vector<ENetPeer*>* room = nullptr;
    int32_t actor = 0;
};

class BareRelay {
  public:
    void receive(ENetPeer* peer, ENetPacket* packet, uint8_t channel) {
        auto& member = _members[peer];
        const int32_t kind = kindOf(packet);
        if (kind == CreateRoomRequest::kind || kind == JoinRoomRequest::kind)
            return enter(peer, member, packet);
        if (kind == PingRequest::kind) {
            enet_peer_send(peer, channel, packet);
        } else if (member.room) {
            for (ENetPeer* other : *member.room)
                if (other != peer) enet_peer_send(other, channel, packet);
        }
        if (packet->referenceCount == 0) enet_packet_destroy(packet);
    }

    void leave(ENetPeer* peer) {
        auto it = _members.find(peer);
        if (it == _members.end()) return;
        if (it->second.room) std::erase(*it->second.room, peer);
        _members.erase(it);
    }

  private:
    /// A request's kind: the first element of its array, read without decoding the rest.
    static int32_t kindOf(const ENetPacket* packet) {
        if (packet->dataLength < 2 || (packet->data[0] & 0xf0) != 0x90) return -1;
        return packet->data[1] < 0x80 ? packet->data[1] : -1;
    }

    void enter(ENetPeer* peer, Member& member, ENetPacket* packet) {
        auto request = decodeRequest({packet->data, packet->dataLength});
        enet_packet_destroy(packet);
        if (!request) return;
        std::string name;
        if (auto* create = std::get_if<CreateRoomRequest>(&request.value())) name = create->name;
        if (auto* join = std::get_if<JoinRoomRequest>(&request.value())) name = join->name;
        std::vector<ENetPeer*>& room = _rooms[name];
        room.push_back(peer);
        member.room = &room;
        member.actor = ++_nextActor[name];
        JoinedMessage joined;
        joined.room = name;
        joined.localActor = member.actor;
        joined.masterActor = _members[room.front()].actor;
        const Bytes bytes = encodeServerMessage(joined);
        enet_peer_send(peer, enet::channelOf(Delivery::reliable),
                       enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
    }

    std::unordered_map<ENetPeer*, Member> _members;
    std::unordered_map<std::string, std::vector<ENetPeer*>> _rooms;  // node-based: members keep pointers
    std::unordered_map<std::string, int32_t> _nextActor;
};

}  // namespace

int main(int argc, char** argv) {
    uint16_t port = 0;
    std::size_t slots = 4095;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--port") == 0)
            port = static_cast<uint16_t>(std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--slots") == 0)
            slots = static_cast<std::size_t>(std::atol(argv[i + 1]));
        else {
            std::fprintf(stderr, "zintar-bare-relay: unknown option %s\n", argv[i]);
            return 2;
        }
    }
    std::signal(SIGTERM, onStop);
    std::signal(SIGINT, onStop);
    auto library = enet::acquireLibrary();
    ENetAddress address{};
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = port;
    ENetHost* host = enet_host_create(&address, slots, enet::kChannelCount, 0, 0);
    if (!host) {
        std::fprintf(stderr, "zintar-bare-relay: cannot listen on 127.0.0.1:%u\n", port);
        return 2;
    }
    std::printf("listening port=%u\n", static_cast<unsigned>(host->address.port));
    std::fflush(stdout);
    BareRelay relay;
    ENetEvent event;
    while (stopSignal == 0) {
        if (enet_host_service(host, &event, 20) <= 0) continue;
        do {
            // The server's own setting: ENet's throttle would otherwise drop records whenever a
            // member's round trip rises, and a relay that delivers less is no floor.
            if (event.type == ENET_EVENT_TYPE_CONNECT)
                enet_peer_throttle_configure(event.peer, ENET_PEER_PACKET_THROTTLE_INTERVAL,
                                             ENET_PEER_PACKET_THROTTLE_ACCELERATION, 0);
            if (event.type == ENET_EVENT_TYPE_RECEIVE)
                relay.receive(event.peer, event.packet, event.channelID);
            if (event.type == ENET_EVENT_TYPE_DISCONNECT) relay.leave(event.peer);
        } while (enet_host_check_events(host, &event) > 0);
        // What this turn queued leaves at the start of the next call, which comes at once: as the
        // server's listener does, two walks of the peer slots a turn.
    }
    enet_host_destroy(host);
    return 0;
}
