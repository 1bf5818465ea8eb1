#include "server/core/RoomHost.h"

#include "platform/core/Log.h"

#include <algorithm>

namespace zt::net {

std::string_view toString(Refusal refusal) {
    switch (refusal) {
        case Refusal::serverFull:
            return "serverFull";
        case Refusal::protocolMismatch:
            return "protocolMismatch";
        case Refusal::versionMismatch:
            return "versionMismatch";
        case Refusal::addressFull:
            return "addressFull";
    }
    return "?";
}

namespace {

/// "1.2.3.4:5678" without its port; the whole text when it has none.
std::string_view addressOf(std::string_view from) {
    const auto colon = from.rfind(':');
    return colon == std::string_view::npos ? from : from.substr(0, colon);
}

/// The refusal that a core's closing message stands for, if it is one.
std::optional<Refusal> refusalOf(DisconnectCause cause) {
    switch (cause) {
        case DisconnectCause::protocolMismatch:
            return Refusal::protocolMismatch;
        case DisconnectCause::versionMismatch:
            return Refusal::versionMismatch;
        case DisconnectCause::serverFull:
            return Refusal::serverFull;
        default:
            return std::nullopt;
    }
}

}  // namespace

RoomHost::RoomHost(RoomCoreConfig coreConfig, RoomHostConfig config, TimeSource time)
    : _core(coreConfig), _config(config), _time(time ? std::move(time) : steadyTimeSource()) {
    if (_config.maxConnections == 0) _config.maxConnections = 1;
    if (_config.connectionsPerAddress == 0) _config.connectionsPerAddress = 1;
    _lastNow = _time();
    _core.watchRooms([this](bool created, const std::string& room, PeerId by) {
        if (created) {
            ++_stats.roomsCreated;
            if (_config.logConnections) log::info("room created room={} peer={}", room, by);
        } else {
            ++_stats.roomsClosed;
            if (_config.logConnections) log::info("room closed room={}", room);
        }
    });
}

double RoomHost::nowMs() {
    _lastNow = std::max(_lastNow, _time());
    return _lastNow;
}

PeerId RoomHost::admit(PeerSink& sink, std::string_view from) {
    if (_connections.size() >= _config.maxConnections) {
        refused(Refusal::serverFull, from);
        return 0;
    }
    const std::string_view address = addressOf(from);
    const auto sameAddress = std::count_if(_connections.begin(), _connections.end(), [&](const auto& c) {
        return !c.second.closing && addressOf(c.second.from) == address;
    });
    if (static_cast<std::size_t>(sameAddress) >= _config.connectionsPerAddress) {
        refused(Refusal::addressFull, from);
        return 0;
    }
    const PeerId peer = _nextPeer++;
    _connections.emplace(peer, Connection{&sink, std::string(from), false});
    ++_stats.connects;
    if (_config.logConnections)
        log::info("connect peer={} from={} connections={}", peer, from, _connections.size());
    _core.peerConnected(peer, nowMs(), sink.carrier());
    return peer;
}

void RoomHost::refused(Refusal refusal, std::string_view from) {
    ++_stats.refusals[static_cast<std::size_t>(refusal)];
    log::warn("refused from={} cause={}", from, toString(refusal));
}

void RoomHost::received(PeerId peer, std::span<const uint8_t> bytes) {
    auto it = _connections.find(peer);
    if (it == _connections.end() || it->second.closing) return;
    ++_stats.messagesIn;
    _stats.bytesIn += bytes.size();
    _core.receive(peer, bytes, nowMs());
}

void RoomHost::disconnected(PeerId peer, DisconnectCause cause) {
    auto it = _connections.find(peer);
    if (it == _connections.end()) return;
    const bool closing = it->second.closing;
    if (_config.logConnections) {
        log::info("disconnect peer={} from={} cause={} connections={}", peer, it->second.from,
                  toString(cause), _connections.size() - 1);
    }
    _connections.erase(it);
    if (!closing) _core.peerDisconnected(peer, nowMs());
}

void RoomHost::flush() {
    for (Outgoing& out : _core.takeOutgoing()) {
        auto bytes = std::make_shared<const Bytes>(encodeServerMessage(out.message));
        const Delivery delivery = deliveryOf(out.message);
        SharedStreamKey stream;
        if (const auto* records = std::get_if<ViewRecordsMessage>(&out.message))
            stream = std::make_shared<const StreamKey>(streamKeyOf(records->sender, records->records));
        _groups.clear();
        for (PeerId peer : out.to) {
            auto it = _connections.find(peer);
            if (it == _connections.end()) continue;
            PeerSink* sink = it->second.sink;
            auto group = std::find_if(_groups.begin(), _groups.end(),
                                      [sink](const auto& g) { return g.first == sink; });
            if (group == _groups.end()) {
                _groups.emplace_back(sink, std::vector<PeerId>{});
                group = _groups.end() - 1;
            }
            group->second.push_back(peer);
        }
        for (auto& [sink, peers] : _groups) {
            if (stream)
                sink->deliverStream(peers, bytes, stream);
            else
                sink->deliver(peers, bytes, delivery);
            _stats.messagesOut += peers.size();
            _stats.bytesOut += bytes->size() * peers.size();
            if (std::find(_touched.begin(), _touched.end(), sink) == _touched.end()) _touched.push_back(sink);
        }
        if (!out.closeAfter) continue;
        const auto* bye = std::get_if<DisconnectMessage>(&out.message);
        const DisconnectCause cause = bye ? bye->cause : DisconnectCause::none;
        for (auto& [sink, peers] : _groups) {
            for (PeerId peer : peers) {
                Connection& connection = _connections.at(peer);
                connection.closing = true;
                if (auto refusal = refusalOf(cause)) refused(*refusal, connection.from);
                sink->closeAfterDelivery(peer, cause);
            }
        }
    }
    for (PeerSink* sink : _touched)
        sink->transmit();
    _touched.clear();
}

void RoomHost::shutdown() {
    const double now = nowMs();
    for (auto& [peer, connection] : _connections) {
        if (connection.closing) continue;
        _core.peerDisconnected(peer, now);
    }
    _core.takeOutgoing();  // departures told to members that are leaving too
    auto bye = std::make_shared<const Bytes>(
        encodeServerMessage(DisconnectMessage{DisconnectCause::serverShutdown}));
    for (auto& [peer, connection] : _connections) {
        if (connection.closing) continue;
        connection.closing = true;
        const PeerId one[] = {peer};
        connection.sink->deliver(one, bye, Delivery::reliable);
        connection.sink->closeAfterDelivery(peer, DisconnectCause::serverShutdown);
        ++_stats.messagesOut;
        _stats.bytesOut += bye->size();
        if (std::find(_touched.begin(), _touched.end(), connection.sink) == _touched.end())
            _touched.push_back(connection.sink);
    }
    for (PeerSink* sink : _touched)
        sink->transmit();
    _touched.clear();
}

RoomHostStats RoomHost::stats() const {
    RoomHostStats s = _stats;
    s.connections = _connections.size();
    s.rooms = _core.roomCount();
    s.members = 0;
    for (const RoomCore::RoomSummary& room : _core.rooms())
        s.members += room.actors.size();
    return s;
}

}  // namespace zt::net
