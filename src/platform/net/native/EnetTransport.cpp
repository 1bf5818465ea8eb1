#include "platform/net/native/EnetTransport.h"

#include "platform/core/Log.h"

#include <enet/enet.h>

#include <algorithm>

namespace zt::net {

EnetTransport::EnetTransport() : _library(enet::acquireLibrary()) {}

EnetTransport::~EnetTransport() {
    close();
}

void EnetTransport::open(const NetSettings& settings) {
    close();
    if (!_library) {
        fail(DisconnectCause::transportError);
        return;
    }
    ENetAddress address{};
    if (enet_address_set_host(&address, settings.host.c_str()) != 0) {
        log::warn("net: the server address \"{}\" could not be resolved", settings.host);
        fail(DisconnectCause::connectFailed);
        return;
    }
    address.port = settings.port;
    _host = enet_host_create(nullptr, 1, enet::kChannelCount, 0, 0);
    if (!_host) {
        log::warn("net: no local socket for the connection");
        fail(DisconnectCause::transportError);
        return;
    }
    // Whatever the decoder would refuse is refused by ENet before it is even reassembled.
    _host->maximumPacketSize = _limits.maxBytes;
    _peer = enet_host_connect(_host, &address, enet::kChannelCount, static_cast<uint32_t>(kProtocolVersion));
    if (!_peer) {
        fail(DisconnectCause::transportError);
        return;
    }
    _timeoutMs = static_cast<uint32_t>(std::clamp(settings.timeoutMs, 100.0, 600000.0));
    const auto connectMs = static_cast<uint32_t>(std::clamp(settings.connectTimeoutMs, 100.0, 600000.0));
    enet_peer_timeout(_peer, 0, connectMs, connectMs);
    enet_host_flush(_host);
}

void EnetTransport::fail(DisconnectCause cause) {
    release();
    _pendingFailure = cause;
}

void EnetTransport::release() {
    if (_host) {
        _previous = stats();
        _previous.roundTripMs = 0;
        enet_host_destroy(_host);
    }
    _host = nullptr;
    _peer = nullptr;
    _connected = false;
}

void EnetTransport::close() {
    _pendingFailure = DisconnectCause::none;
    if (_peer) {
        // The server hears of it at once instead of waiting for the timeout, also when the connection
        // was still being made (it may already stand on the server's side).
        enet_peer_disconnect_now(_peer, static_cast<uint32_t>(DisconnectCause::clientDisconnect));
    }
    release();
}

bool EnetTransport::send(const Request& request) {
    if (!_peer || !_connected) return false;
    const Bytes bytes = encodeRequest(request);
    const Delivery delivery = deliveryOf(request);
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), enet::packetFlagsOf(delivery));
    if (!packet) {
        log::warn("net: no packet for {} of {} bytes", nameOf(request), bytes.size());
        return false;
    }
    if (enet_peer_send(_peer, enet::channelOf(delivery), packet) != 0) {
        enet_packet_destroy(packet);
        log::warn("net: {} of {} bytes could not be sent", nameOf(request), bytes.size());
        return false;
    }
    enet_host_flush(_host);
    return true;
}

void EnetTransport::poll(std::vector<TransportEvent>& out) {
    if (_pendingFailure != DisconnectCause::none) {
        out.push_back(TransportEvent{TransportEvent::Kind::disconnected, {}, _pendingFailure});
        _pendingFailure = DisconnectCause::none;
        return;
    }
    ENetEvent event;
    while (_host) {
        const int got = enet_host_service(_host, &event, 0);
        if (got < 0) {
            log::warn("net: the connection's socket failed");
            release();
            out.push_back(
                TransportEvent{TransportEvent::Kind::disconnected, {}, DisconnectCause::transportError});
            return;
        }
        if (got == 0) break;
        switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT:
                _connected = true;
                enet_peer_timeout(_peer, 0, _timeoutMs, _timeoutMs);
                _heardAt = enet_time_get();
                _packetsSeen = _host->totalReceivedPackets;
                out.push_back(TransportEvent{TransportEvent::Kind::connected, {}, DisconnectCause::none});
                break;
            case ENET_EVENT_TYPE_RECEIVE: {
                Result<ServerMessage> message =
                    decodeServerMessage({event.packet->data, event.packet->dataLength}, _limits);
                enet_packet_destroy(event.packet);
                if (!message) {
                    log::warn("net: malformed message from the room server dropped: {}", message.error());
                    break;
                }
                out.push_back(TransportEvent{TransportEvent::Kind::message, std::move(message).value(),
                                             DisconnectCause::none});
                break;
            }
            case ENET_EVENT_TYPE_DISCONNECT: {
                // Before the connection stood, silence means nobody answered at that address.
                const DisconnectCause silent =
                    _connected ? DisconnectCause::timeout : DisconnectCause::connectFailed;
                release();
                out.push_back(TransportEvent{
                    TransportEvent::Kind::disconnected, {}, enet::causeFromData(event.data, silent)});
                return;
            }
            case ENET_EVENT_TYPE_NONE:
                break;
        }
    }
    if (_host && _connected && silent()) {
        release();
        out.push_back(TransportEvent{TransportEvent::Kind::disconnected, {}, DisconnectCause::timeout});
    }
}

bool EnetTransport::silent() {
    // ENet itself gives up only when a reliable command has gone unacknowledged for long enough, and
    // checks that only at its resend times: 1.1 to 1.9 times the time-out after the server went quiet.
    // Here silence is measured from the last datagram of any kind (this host has one peer, the server,
    // which pings twice a second), after everything waiting in the socket has been read, so a frame
    // that came late is not taken for a silent server.
    const uint32_t now = enet_time_get();
    if (_host->totalReceivedPackets != _packetsSeen) {
        _packetsSeen = _host->totalReceivedPackets;
        _heardAt = now;
        return false;
    }
    const uint32_t quiet = enet::elapsedMs(_heardAt, now);
    if (quiet <= _timeoutMs) return false;
    log::info("net: the server has been silent for {} ms (time-out {} ms)", quiet, _timeoutMs);
    return true;
}

TransportStats EnetTransport::stats() const {
    TransportStats s = _previous;
    if (_host) {
        s.bytesIn += _host->totalReceivedData;
        s.bytesOut += _host->totalSentData;
    }
    if (_peer && _connected) s.roundTripMs = _peer->roundTripTime;
    return s;
}

}  // namespace zt::net
