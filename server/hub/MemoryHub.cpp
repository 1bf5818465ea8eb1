/*
 * Connects clients to a RoomHost in the same process through queues of encoded bytes. A
 * transport's send() queues a request with the time it arrives; pump() hands the host what is due,
 * and the host's replies come back through deliver() into the inbox of each receiver's link.
 * poll() pumps first, then decodes what is due in its own inbox. Hub and transports share one
 * State, which outlives the hub while a transport still holds it.
 */
#include "server/hub/MemoryHub.h"

#include "platform/core/Log.h"
#include "server/core/RoomHost.h"
#include "server/hub/LocalRoom.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <unordered_map>

namespace zt::net {

namespace {

struct Link {
    struct Delivery {
        double due;
        std::shared_ptr<const Bytes> bytes;
    };
    // Read from the front only, so replies keep their order: one that is due waits behind an
    // earlier one that is not.
    std::deque<Delivery> inbox;
    bool connectReported = false;
    bool closedByServer = false;  ///< the core ended it; the last message is on its way
    bool dropped = false;         ///< the "network" lost it
};

struct InFlight {
    double due;
    PeerId peer;
    Bytes bytes;
};

}  // namespace

struct MemoryHub::State final : PeerSink {
    explicit State(RoomCoreConfig config)
        : replyLimits(config.limits),
          host(config,
               RoomHostConfig{
                   .maxConnections = SIZE_MAX, .connectionsPerAddress = SIZE_MAX, .logConnections = false},
               [this] { return coreTime; }) {}

    /// Replies are read under the bounds the core reads requests under.
    DecodeLimits replyLimits;
    double now = 0;
    double coreTime = 0;  ///< the time the core sees: when the message in hand arrives
    TimeSource clock;     ///< set: `now` follows it rather than advance()

    /// Brings `now` to the outside clock, if the hub follows one; it never runs backwards.
    void sync() {
        if (clock) now = std::max(now, clock());
    }
    RoomHost host;
    double latency = 0;
    bool shutDown = false;
    std::unordered_map<PeerId, Link> links;
    std::deque<InFlight> toServer;
    Stats stats;

    // Replies are dated from the request's arrival, not from the pump that handled it. With a
    // latency of 50, a request sent at 100 arrives at 150 and its reply is due at 200, even if the
    // first pump comes at 300.
    void deliver(std::span<const PeerId> peers, const SharedBytes& bytes, Delivery) override {
        for (PeerId peer : peers) {
            auto it = links.find(peer);
            if (it == links.end()) continue;
            it->second.inbox.push_back(Link::Delivery{coreTime + latency, bytes});
            ++stats.messages;
            stats.messageBytes += bytes->size();
        }
    }

    // Only marks the link: replies in its inbox can still be polled, while pump() discards further
    // requests from the peer.
    void closeAfterDelivery(PeerId peer, DisconnectCause) override {
        auto it = links.find(peer);
        if (it != links.end()) it->second.closedByServer = true;
    }

    void pump() {
        sync();
        while (!toServer.empty() && toServer.front().due <= now) {
            InFlight item = std::move(toServer.front());
            toServer.pop_front();
            auto it = links.find(item.peer);
            if (it == links.end() || it->second.closedByServer || it->second.dropped) continue;
            coreTime = item.due;
            host.received(item.peer, item.bytes);
            // Flushed after each request, while coreTime is still its arrival; a single flush
            // after the loop would date the replies it releases by the last request.
            host.flush();
        }
        coreTime = now;
    }

    /// The connection ends on the hub's side: the room sees the member go.
    void endLink(PeerId peer, DisconnectCause cause) {
        std::erase_if(toServer, [peer](const InFlight& f) { return f.peer == peer; });
        coreTime = now;
        host.disconnected(peer, cause);
        host.flush();
    }

    void closeLink(PeerId peer) {
        // The link goes first, so what the host sends on the member's departure finds no inbox for
        // this peer.
        if (links.erase(peer) == 0) return;
        endLink(peer, DisconnectCause::clientDisconnect);
    }
};

namespace {

class MemoryHubTransport final : public NetTransport {
  public:
    explicit MemoryHubTransport(std::shared_ptr<MemoryHub::State> state) : _state(std::move(state)) {}
    ~MemoryHubTransport() override { close(); }

    PeerId peer() const { return _peer; }

    void open(const NetSettings&) override {
        close();
        if (_state->shutDown) {
            // open() returns nothing, so the failure waits here for the next poll(), which reports
            // it once.
            _pendingFailure = DisconnectCause::connectFailed;
            return;
        }
        _state->sync();
        _state->coreTime = _state->now;
        _peer = _state->host.admit(*_state, "memory");
        _state->links.emplace(_peer, Link{});
        // Flushed only now that the link exists: deliver() skips a peer without one.
        _state->host.flush();
    }

    void close() override {
        _pendingFailure = DisconnectCause::none;
        if (_peer == 0) return;
        if (!_state->shutDown) _state->closeLink(_peer);
        _peer = 0;
    }

    bool send(const Request& request) override {
        if (_peer == 0 || _state->shutDown) return false;
        _state->sync();
        InFlight item{_state->now + _state->latency, _peer, encodeRequest(request)};
        ++_state->stats.requests;
        _state->stats.requestBytes += item.bytes.size();
        _state->toServer.push_back(std::move(item));
        return true;
    }

    void poll(std::vector<TransportEvent>& out) override {
        if (_pendingFailure != DisconnectCause::none) {
            out.push_back(TransportEvent{TransportEvent::Kind::disconnected, {}, _pendingFailure});
            _pendingFailure = DisconnectCause::none;
            return;
        }
        if (_peer == 0) return;
        if (_state->shutDown) {
            out.push_back(
                TransportEvent{TransportEvent::Kind::disconnected, {}, DisconnectCause::serverShutdown});
            // Cleared so that the shutdown is reported once and a later close() has nothing to
            // end.
            _peer = 0;
            return;
        }
        // Pumped before the inbox is read: without latency, a request sent at 100 arrives at 100
        // and a reply given at once is due at 100, so this same poll returns it.
        _state->pump();
        auto it = _state->links.find(_peer);
        if (it == _state->links.end()) return;
        Link& link = it->second;
        if (link.dropped) {
            out.push_back(TransportEvent{TransportEvent::Kind::disconnected, {}, DisconnectCause::timeout});
            // A dropped link stays in the map until here, since it carries the time-out to the
            // client.
            _state->links.erase(it);
            _peer = 0;
            return;
        }
        if (!link.connectReported) {
            link.connectReported = true;
            out.push_back(TransportEvent{TransportEvent::Kind::connected, {}, DisconnectCause::none});
        }
        while (!link.inbox.empty() && link.inbox.front().due <= _state->now) {
            std::shared_ptr<const Bytes> bytes = std::move(link.inbox.front().bytes);
            link.inbox.pop_front();
            Result<ServerMessage> message = decodeServerMessage(*bytes, _state->replyLimits);
            if (!message) {
                log::warn("net: malformed message from the room service dropped: {}", message.error());
                continue;
            }
            out.push_back(TransportEvent{TransportEvent::Kind::message, std::move(message).value(),
                                         DisconnectCause::none});
        }
    }

  private:
    std::shared_ptr<MemoryHub::State> _state;
    PeerId _peer = 0;
    DisconnectCause _pendingFailure = DisconnectCause::none;
};

}  // namespace

MemoryHub::MemoryHub(RoomCoreConfig config) : _state(std::make_shared<State>(config)) {}

MemoryHub::MemoryHub(RoomCoreConfig config, TimeSource clock) : MemoryHub(config) {
    _state->clock = std::move(clock);
    _state->sync();
}

MemoryHub::~MemoryHub() {
    // Transports may still hold the State, so the flag tells them the hub is gone; replies not
    // polled yet are lost.
    _state->shutDown = true;
    _state->links.clear();
    _state->toServer.clear();
}

std::unique_ptr<NetTransport> MemoryHub::makeTransport() {
    return std::make_unique<MemoryHubTransport>(_state);
}

std::unique_ptr<NetClient> MemoryHub::makeClient(std::string nickname) {
    auto client = std::make_unique<NetClient>(makeTransport(), clock(), localRooms());
    client->nickname(std::move(nickname));
    return client;
}

double MemoryHub::nowMs() const {
    // On an outside clock this is its time at the last sync(), not a fresh reading.
    return _state->now;
}

// Time moves, but nothing is handed over until the next pump() or poll(). A negative step is
// ignored.
void MemoryHub::advance(double ms) {
    if (_state->clock) return;
    if (ms > 0) _state->now += ms;
    _state->coreTime = _state->now;
}

TimeSource MemoryHub::clock() const {
    // A weak pointer, so that holding the clock does not keep the room alive; once the State is
    // gone it reads 0.
    return [state = std::weak_ptr<State>(_state)] {
        auto s = state.lock();
        return s ? s->now : 0.0;
    };
}

void MemoryHub::latencyMs(double oneWay) {
    // Messages already queued keep the due time they were given.
    _state->latency = oneWay > 0 ? oneWay : 0;
}

void MemoryHub::pump() {
    _state->pump();
}

PeerId MemoryHub::peerOf(const NetClient& client) const {
    const auto* transport = dynamic_cast<const MemoryHubTransport*>(client.transport());
    return transport ? transport->peer() : 0;
}

void MemoryHub::drop(const NetClient& client) {
    const PeerId peer = peerOf(client);
    auto it = _state->links.find(peer);
    if (it == _state->links.end() || it->second.dropped) return;
    it->second.dropped = true;
    it->second.inbox.clear();
    _state->endLink(peer, DisconnectCause::timeout);
}

RoomCore& MemoryHub::core() {
    return _state->host.core();
}

MemoryHub::Stats MemoryHub::stats() const {
    return _state->stats;
}

}  // namespace zt::net
