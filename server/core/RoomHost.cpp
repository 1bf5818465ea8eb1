/*
 * Passes listeners' connections and messages to the core and carries its replies back. admit(),
 * received() and disconnected() keep the connection table and call the core at once, but replies
 * leave only when flush() runs. flush() takes the queued messages, encodes them, and either holds
 * stream records for a shared tick or dispatches them grouped by listener. Listeners given
 * something are remembered in _touched and told to transmit at the end. A connection marked
 * closing gets no further traffic either way, yet keeps its table entry until disconnected()
 * erases it.
 */
#include "server/core/RoomHost.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <cmath>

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
    // The last colon is the one before the port, so "[::1]:5678" gives "[::1]".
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
        // Other causes are ordinary endings and do not count as refusals. addressFull has no case
        // here because admit() reports it directly.
        default:
            return std::nullopt;
    }
}

}  // namespace

RoomHost::RoomHost(RoomCoreConfig coreConfig, RoomHostConfig config, TimeSource time)
    : _core(coreConfig), _config(config), _time(time ? std::move(time) : steadyTimeSource()) {
    // A limit of zero would refuse every connection, so both limits start at one.
    if (_config.maxConnections == 0) _config.maxConnections = 1;
    if (_config.connectionsPerAddress == 0) _config.connectionsPerAddress = 1;
    // Taken straight from the source: nowMs() only ever raises _lastNow. The first stream tick
    // shares this starting point, which fixes the phase of all later ones.
    _lastNow = _time();
    _nextStreamTickMs = _lastNow;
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
    // Readings of 100, 90 and 120 come out as 100, 100 and 120.
    _lastNow = std::max(_lastNow, _time());
    return _lastNow;
}

PeerId RoomHost::admit(PeerSink& sink, std::string_view from) {
    // Closing connections still count here, since their entries stay until disconnected(). The
    // per-address count below leaves them out.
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
    // Numbers are spent only on admitted connections and start at 1, which leaves 0 free to mean
    // refused.
    const PeerId peer = _nextPeer++;
    _connections.emplace(peer, Connection{&sink, std::string(from), false});
    ++_stats.connects;
    if (_config.logConnections)
        log::info("connect peer={} from={} connections={}", peer, from, _connections.size());
    _core.peerConnected(peer, nowMs(), sink.carrier(), from);
    return peer;
}

void RoomHost::refused(Refusal refusal, std::string_view from) {
    // The enum value is the array index, so a new Refusal needs kRefusalCount raised with it.
    ++_stats.refusals[static_cast<std::size_t>(refusal)];
    log::warn("refused from={} cause={}", from, toString(refusal));
}

void RoomHost::received(PeerId peer, std::span<const uint8_t> bytes) {
    auto it = _connections.find(peer);
    // Messages can still arrive between the closing mark and the end of the connection. They are
    // dropped uncounted, as the core no longer knows the peer.
    if (it == _connections.end() || it->second.closing) return;
    ++_stats.messagesIn;
    _stats.bytesIn += bytes.size();
    _core.receive(peer, bytes, nowMs());
}

void RoomHost::disconnected(PeerId peer, DisconnectCause cause) {
    auto it = _connections.find(peer);
    if (it == _connections.end()) return;
    // Read before the erase below, which ends the entry's life. The log line needs the entry too,
    // hence its size minus one.
    const bool closing = it->second.closing;
    if (_config.logConnections) {
        log::info("disconnect peer={} from={} cause={} connections={}", peer, it->second.from,
                  toString(cause), _connections.size() - 1);
    }
    _connections.erase(it);
    // For a closing peer the core is already done, so it is not told a second time.
    if (!closing) _core.peerDisconnected(peer, nowMs());
}

void RoomHost::flush() {
    const bool ticking = _config.streamTickMs > 0;
    for (Outgoing& out : _core.takeOutgoing()) {
        auto bytes = std::make_shared<const Bytes>(encodeServerMessage(out.message));
        SharedStreamKey stream;
        if (const auto* records = std::get_if<ViewRecordsMessage>(&out.message)) {
            stream = std::make_shared<const StreamKey>(streamKeyOf(records->sender, records->records));
            if (ticking) {
                // After a quiet spell the stored tick may lie far in the past. Moving it on before
                // the first record is held keeps that record from looking due at once.
                if (_streamTick.empty()) advanceStreamTick(nowMs());
                _streamTick.hold(std::move(bytes), std::move(stream), std::move(out.to));
                continue;
            }
        }
        // Goes before the closing marks below: groupBySink() skips closing peers, so marking first
        // would lose the very message that explains the end.
        dispatch(out.to, bytes, deliveryOf(out.message), stream);
        if (!out.closeAfter) continue;
        const auto* bye = std::get_if<DisconnectMessage>(&out.message);
        const DisconnectCause cause = bye ? bye->cause : DisconnectCause::none;
        for (PeerId peer : out.to) {
            auto it = _connections.find(peer);
            if (it == _connections.end() || it->second.closing) continue;
            it->second.closing = true;
            // Refusals decided by the core are counted here, once per connection, because the
            // closing check above passes each only once.
            if (auto refusal = refusalOf(cause)) refused(*refusal, it->second.from);
            it->second.sink->closeAfterDelivery(peer, cause);
        }
    }
    // Checked after the loop, so records held in this same flush leave with a tick that is due
    // now.
    if (ticking && !_streamTick.empty() && msUntilStreamTick() <= 0) {
        _streamTick.release([this](const StreamTick::Held& held) {
            dispatch(held.to, held.bytes, Delivery::unreliableSequenced, held.key);
        });
        ++_stats.streamTicks;
        // msUntilStreamTick() has just refreshed _lastNow, so the tick advances from the same time
        // that was judged due.
        advanceStreamTick(_lastNow);
    }
    for (PeerSink* sink : _touched)
        sink->transmit();
    _touched.clear();
}

void RoomHost::advanceStreamTick(double now) {
    // Ticks keep one phase: a loop that fell behind skips the ones it missed instead of firing them in
    // a row, and a record after a quiet spell waits for the next tick like any other.
    if (_nextStreamTickMs > now) return;
    // With a 50 ms tick, next at 100 and now at 230: floor(130 / 50) + 1 = 3, so next becomes 250.
    // At exactly 100 it becomes 150, always later than now. flush() calls this only with a tick
    // above zero, which the division needs.
    const double missed = std::floor((now - _nextStreamTickMs) / _config.streamTickMs) + 1;
    _nextStreamTickMs += missed * _config.streamTickMs;
}

double RoomHost::msUntilStreamTick() {
    if (_streamTick.empty()) return -1;
    // An overdue tick gives 0, never a negative number, so -1 keeps its meaning of nothing held.
    return std::max(0.0, _nextStreamTickMs - nowMs());
}

void RoomHost::dispatch(std::span<const PeerId> to, const SharedBytes& bytes, Delivery delivery,
                        const SharedStreamKey& stream) {
    const std::size_t groups = groupBySink(to);
    for (std::size_t g = 0; g < groups; ++g) {
        auto& [sink, peers] = _groups[g];
        if (stream)
            sink->deliverStream(peers, bytes, stream);
        else
            sink->deliver(peers, bytes, delivery);
        _stats.messagesOut += peers.size();
        _stats.bytesOut += bytes->size() * peers.size();
        touch(sink);
    }
}

std::size_t RoomHost::groupBySink(std::span<const PeerId> to) {
    // A handful of listeners at most: a short list beats a map. Groups keep their vectors' capacity
    // from one message to the next.
    std::size_t used = 0;
    for (PeerId peer : to) {
        auto it = _connections.find(peer);
        if (it == _connections.end() || it->second.closing) continue;  // told why it ends: nothing more
        PeerSink* sink = it->second.sink;
        std::size_t g = 0;
        while (g < used && _groups[g].first != sink)
            ++g;
        if (g == used) {
            // Slots from `used` onwards hold leftovers of earlier messages, so callers must read
            // only the first `used` groups.
            if (used == _groups.size()) _groups.emplace_back();
            _groups[g].first = sink;
            _groups[g].second.clear();
            ++used;
        }
        _groups[g].second.push_back(peer);
    }
    return used;
}

void RoomHost::touch(PeerSink* sink) {
    // Each listener is listed once, so it transmits once per flush however many messages it was
    // given.
    if (std::find(_touched.begin(), _touched.end(), sink) == _touched.end()) _touched.push_back(sink);
}

void RoomHost::shutdown() {
    const double now = nowMs();
    for (auto& [peer, connection] : _connections) {
        // The core forgets every live peer first; the second loop then says goodbye and marks them
        // closing, so a later disconnected() only erases the entry.
        if (connection.closing) continue;
        _core.peerDisconnected(peer, now);
    }
    _core.takeOutgoing();  // departures told to members that are leaving too
    _streamTick.clear();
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
        touch(connection.sink);
    }
    for (PeerSink* sink : _touched)
        sink->transmit();
    _touched.clear();
}

RoomHostStats RoomHost::stats() const {
    // Running counters are copied; the current figures are worked out at the time of asking.
    RoomHostStats s = _stats;
    s.connections = _connections.size();
    s.supersededRecords = _streamTick.superseded();
    s.rooms = _core.roomCount();
    s.members = 0;
    for (const RoomCore::RoomSummary& room : _core.rooms())
        s.members += room.actors.size();
    return s;
}

}  // namespace zt::net
