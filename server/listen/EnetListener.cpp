#include "server/listen/EnetListener.h"

#include "platform/core/Log.h"

#include <enet/enet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdint>

namespace zt::net {

namespace {

constexpr int kMaxEventsPerTurn = 4096;  ///< then the replies go out before more is read
constexpr uint32_t kSweepMs = 100;       ///< how often members are checked for silence and backlog
/// Commands a member may hold besides the byte bound: far beyond any honest member's, and well below
/// the 65536 reliable sequence numbers by which their ages are told apart.
constexpr std::size_t kMaxBacklogCommands = 16384;

PeerId peerIdOf(const ENetPeer* peer) {
    return static_cast<PeerId>(reinterpret_cast<uintptr_t>(peer->data));
}

void destroySharedPacket(ENetPacket* packet) {
    delete static_cast<SharedBytes*>(packet->userData);
}

}  // namespace

Result<std::unique_ptr<EnetListener>> EnetListener::open(RoomHost& host, const EnetListenerConfig& config) {
    std::unique_ptr<EnetListener> listener(new EnetListener(host, config));
    if (!listener->_library)
        return Result<std::unique_ptr<EnetListener>>::failure("the network library failed");
    ENetAddress address{};
    if (enet_address_set_host_ip(&address, config.bind.c_str()) != 0)
        return Result<std::unique_ptr<EnetListener>>::failure(
            fmt::format("\"{}\" is not an IPv4 address to listen on", config.bind));
    address.port = config.port;
    const std::size_t slots = std::clamp<std::size_t>(config.slots, 1, ENET_PROTOCOL_MAXIMUM_PEER_ID);
    const auto unusable = [&] {
        return Result<std::unique_ptr<EnetListener>>::failure(
            fmt::format("cannot listen on {}:{} (address taken or not local)", config.bind, config.port));
    };
    if (!config.sharePort) {
        listener->_enet = enet_host_create(&address, slots, enet::kChannelCount, 0, 0);
        if (!listener->_enet) return unusable();
    } else {
        // ENet binds before anything can be set on its socket: the host is made unbound, and the
        // socket bound here once it may share its port.
        listener->_enet = enet_host_create(nullptr, slots, enet::kChannelCount, 0, 0);
        if (!listener->_enet) return unusable();
        const int fd = static_cast<int>(listener->_enet->socket);
        const int on = 1;
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = address.host;  // ENet keeps it in network order
        at.sin_port = htons(address.port);
        socklen_t length = sizeof at;
        if (setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on) != 0 ||
            bind(fd, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0 ||
            getsockname(fd, reinterpret_cast<sockaddr*>(&at), &length) != 0)
            return unusable();
        listener->_enet->address.host = at.sin_addr.s_addr;
        listener->_enet->address.port = ntohs(at.sin_port);
    }
    listener->_enet->maximumPacketSize = config.maxMessageBytes;
    listener->_port = listener->_enet->address.port;
    return listener;
}

EnetListener::EnetListener(RoomHost& host, const EnetListenerConfig& config)
    : _host(host), _config(config), _library(enet::acquireLibrary()), _lastSweep(enet_time_get()) {}

EnetListener::~EnetListener() {
    if (!_enet) return;
    for (auto& [id, peer] : _peers) {
        enet_peer_disconnect_now(peer, static_cast<uint32_t>(DisconnectCause::serverShutdown));
        _host.disconnected(id, DisconnectCause::serverShutdown);
    }
    _peers.clear();
    enet_host_destroy(_enet);
}

int EnetListener::socketHandle() const {
    return _enet ? static_cast<int>(_enet->socket) : -1;
}

void EnetListener::service(int waitMs) {
    // One exchange with the socket (send what is due, read what arrived), then every event it made:
    // each further enet_host_service would walk all peer slots again, which is what a turn costs.
    ENetEvent event;
    _queued = false;  // the call below sends it
    int got = enet_host_service(_enet, &event, static_cast<enet_uint32>(std::max(waitMs, 0)));
    if (got < 0) log::warn("net: the listener's socket reported an error");
    // What arrived is acknowledged by the next send, which a loop of several listeners makes at the end
    // of this turn (sendQueued), not after its next wait.
    if (got > 0) _queued = true;
    for (int handled = 0; got > 0 && handled < kMaxEventsPerTurn; ++handled) {
        handle(event);
        got = enet_host_check_events(_enet, &event);
    }
    sweep();
    // The replies go out at the start of the next enet_host_service, which the loop calls at once; a
    // flush here would walk the peer slots once more.
    _inService = true;
    _host.flush();
    _inService = false;
}

void EnetListener::handle(ENetEvent& event) {
    ENetPeer* peer = event.peer;
    switch (event.type) {
        case ENET_EVENT_TYPE_CONNECT: {
            const std::string from = enet::describe(peer->address);
            if (event.data != static_cast<uint32_t>(kProtocolVersion)) {
                _host.refused(Refusal::protocolMismatch, from);
                enet_peer_disconnect(peer, static_cast<uint32_t>(DisconnectCause::protocolMismatch));
                return;
            }
            const PeerId id = _host.admit(*this, from);
            if (id == 0) {
                enet_peer_disconnect(peer, static_cast<uint32_t>(DisconnectCause::serverFull));
                return;
            }
            peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(id));
            enet_peer_timeout(peer, 0, _config.timeoutMs, _config.timeoutMs);
            // ENet's packet throttle drops unreliable packets while a peer's round trip is above its
            // usual: a stream tick's burst of datagrams raised it enough to lose one record in ten at
            // 2,000 members. Records go out at most once a tick per sender anyway, and a member that
            // falls behind is bounded by its backlog's bytes and age.
            enet_peer_throttle_configure(peer, ENET_PEER_PACKET_THROTTLE_INTERVAL,
                                         ENET_PEER_PACKET_THROTTLE_ACCELERATION, 0);
            _peers.emplace(id, peer);
            _heardAt[id] = enet_time_get();
            return;
        }
        case ENET_EVENT_TYPE_RECEIVE: {
            const PeerId id = peerIdOf(peer);
            if (id != 0) {
                _heardAt[id] = enet_time_get();
                _host.received(id, {event.packet->data, event.packet->dataLength});
            }
            enet_packet_destroy(event.packet);
            return;
        }
        case ENET_EVENT_TYPE_DISCONNECT: {
            const PeerId id = peerIdOf(peer);
            if (id == 0) return;  // refused before it was admitted
            DisconnectCause cause = enet::causeFromData(event.data, DisconnectCause::timeout);
            if (auto closing = _closing.find(id); closing != _closing.end()) {
                cause = closing->second;
                _closing.erase(closing);
            } else if (event.data == 0) {
                // ENet's own time-out came first.
                logSilence(id, *peer, silenceOf(id, *peer, enet_time_get()));
            }
            peer->data = nullptr;
            _peers.erase(id);
            _heardAt.erase(id);
            _ages.erase(id);
            _host.disconnected(id, cause);
            return;
        }
        case ENET_EVENT_TYPE_NONE:
            return;
    }
}

uint32_t EnetListener::silenceOf(PeerId id, const ENetPeer& peer, uint32_t now) const {
    // The later of its last message and its last acknowledgement (none yet: 0, and a peer that ENet
    // has already reset has none either).
    auto it = _heardAt.find(id);
    uint32_t quiet = it != _heardAt.end() ? enet::elapsedMs(it->second, now) : 0;
    if (peer.lastReceiveTime != 0) quiet = std::min(quiet, enet::elapsedMs(peer.lastReceiveTime, now));
    return quiet;
}

void EnetListener::logSilence(PeerId id, const ENetPeer& peer, uint32_t quietMs) const {
    log::info("udp: peer={} from={} silent for {} ms (time-out {} ms): dropped", id,
              enet::describe(peer.address), quietMs, _config.timeoutMs);
}

void EnetListener::sweep() {
    const uint32_t now = enet_time_get();
    if (enet::elapsedMs(_lastSweep, now) < kSweepMs) return;
    _lastSweep = now;
    dropSilent(now);
    dropBackedUp(now);
}

void EnetListener::dropSilent(uint32_t now) {
    // ENet drops a peer only when a reliable command has waited too long for its acknowledgement, and
    // looks only at its resend times: 1.1 to 1.9 times the time-out after the member fell silent, while
    // its fighters stood frozen in every arena. Here a member is silent when neither a message nor an
    // acknowledgement (ENet pings every member twice a second) has come for the time-out.
    std::vector<std::pair<PeerId, uint32_t>> silent;
    for (const auto& [id, peer] : _peers) {
        if (_closing.contains(id)) continue;
        const uint32_t quiet = silenceOf(id, *peer, now);
        if (quiet > _config.timeoutMs) silent.emplace_back(id, quiet);
    }
    for (const auto& [id, quiet] : silent) {
        ENetPeer* peer = _peers.at(id);
        logSilence(id, *peer, quiet);
        peer->data = nullptr;
        // If it is only slow, it hears why; a dead one never will.
        enet_peer_disconnect_now(peer, static_cast<uint32_t>(DisconnectCause::timeout));
        _peers.erase(id);
        _heardAt.erase(id);
        _ages.erase(id);
        _host.disconnected(id, DisconnectCause::timeout);
    }
}

void EnetListener::dropBackedUp(uint32_t now) {
    // ENet keeps every reliable message until the member acknowledges it, and queues without limit
    // what its window does not let out yet: a member that reads slowly while staying connected (it
    // acknowledges now and then, so ENet never times it out) would hold ever more of the server's
    // memory. The same bounds as a WebSocket connection's backlog end it.
    struct Over {
        PeerId id;
        enet::PeerBacklog backlog;
        uint32_t ageMs;
    };
    std::vector<Over> over;
    for (auto& [id, peer] : _peers) {
        if (!enet::holdsAnything(*peer)) {
            _ages.erase(id);
            continue;
        }
        const enet::PeerBacklog backlog = enet::backlogOf(*peer, enet::kReliableChannel);
        uint32_t ageMs = 0;
        if (backlog.oldestReliable) {
            ageMs = _ages[id].update(*backlog.oldestReliable,
                                     enet::latestReliable(*peer, enet::kReliableChannel), now);
        } else {
            _ages.erase(id);
        }
        if (backlog.bytes > _config.maxBacklogBytes || ageMs > _config.maxBacklogMs ||
            backlog.commands > kMaxBacklogCommands)
            over.push_back({id, backlog, ageMs});
    }
    for (const Over& o : over) {
        const std::string bound = o.backlog.bytes > _config.maxBacklogBytes
                                      ? fmt::format("more than {} bytes", _config.maxBacklogBytes)
                                  : o.ageMs > _config.maxBacklogMs
                                      ? fmt::format("a message older than {} ms", _config.maxBacklogMs)
                                      : fmt::format("more than {} messages", kMaxBacklogCommands);
        log::warn(
            "udp: peer={} from={} has {} bytes in {} messages not taken, the oldest for {} ms ({}): "
            "closing",
            o.id, enet::describe(_peers.at(o.id)->address), o.backlog.bytes, o.backlog.commands, o.ageMs,
            bound);
        ++_stats.backlogClosed;
        drop(o.id, DisconnectCause::overLimit);
    }
}

void EnetListener::drop(PeerId id, DisconnectCause cause) {
    ENetPeer* peer = _peers.at(id);
    // A peer the host already let go keeps the cause it was told; it is reported when ENet ends it.
    if (auto closing = _closing.find(id); closing != _closing.end()) {
        enet_peer_disconnect(peer, static_cast<uint32_t>(closing->second));
        return;
    }
    // What it held is dropped with its queues, and the disconnect itself goes out reliably: a member that
    // still reads hears the cause, and one that does not is forgotten by ENet at its time-out. Its room
    // goes on without it from now.
    peer->data = nullptr;
    enet_peer_disconnect(peer, static_cast<uint32_t>(cause));
    _peers.erase(id);
    _heardAt.erase(id);
    _ages.erase(id);
    _host.disconnected(id, cause);
}

void EnetListener::deliver(std::span<const PeerId> peers, const SharedBytes& bytes, Delivery delivery) {
    // One packet for every receiver, over the shared bytes themselves: nothing is copied.
    ENetPacket* packet = enet_packet_create(bytes->data(), bytes->size(),
                                            enet::packetFlagsOf(delivery) | ENET_PACKET_FLAG_NO_ALLOCATE);
    if (!packet) return;
    packet->userData = new SharedBytes(bytes);
    packet->freeCallback = destroySharedPacket;
    const uint8_t channel = enet::channelOf(delivery);
    _queued = true;
    for (PeerId id : peers) {
        auto it = _peers.find(id);
        if (it != _peers.end()) enet_peer_send(it->second, channel, packet);
    }
    if (packet->referenceCount == 0) enet_packet_destroy(packet);
}

void EnetListener::closeAfterDelivery(PeerId id, DisconnectCause cause) {
    auto it = _peers.find(id);
    if (it == _peers.end()) return;
    _closing[id] = cause;
    _queued = true;
    enet_peer_disconnect_later(it->second, static_cast<uint32_t>(cause));
}

void EnetListener::transmit() {
    if (_inService) return;
    enet_host_flush(_enet);
    _queued = false;
}

void EnetListener::sendQueued() {
    if (_queued) transmit();
}

}  // namespace zt::net
