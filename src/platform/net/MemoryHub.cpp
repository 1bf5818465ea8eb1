/*
 * Runs a RoomCore inside the process and joins clients to it through queues in memory, on a clock
 * that moves only when advance() is called. Requests from every transport wait in one queue until
 * their due time; pump() then hands them to the core, and route() puts the core's answers into the
 * inbox of each addressed link. A transport's poll() pumps first and then turns what is due in its
 * own inbox into events. Transports share ownership of the state, so it can outlive the hub, whose
 * destructor sets shutDown to tell them. Nothing here locks, so the hub and its clients belong on
 * one thread.
 */
#include "platform/net/MemoryHub.h"

#include "platform/core/Log.h"

#include <deque>
#include <unordered_map>

namespace zt::net {

namespace {

struct Link {
    struct Delivery {
        double due;
        std::shared_ptr<const Bytes> bytes;
    };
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

struct MemoryHub::State {
    explicit State(RoomCoreConfig config) : core(config) {}

    RoomCore core;
    double now = 0;
    double latency = 0;
    PeerId nextPeer = 1;
    bool shutDown = false;
    std::unordered_map<PeerId, Link> links;
    std::deque<InFlight> toServer;
    Stats stats;

    // `at` is when the core acted, not when the pump ran. With a latency of 30, a request sent at
    // 100 is due at 130 and its answer at 160, even if nobody pumps before 200.
    void route(double at) {
        for (Outgoing& out : core.takeOutgoing()) {
            // Encoded once and shared by all receivers, while the stats count it for each: one
            // message to three linked peers adds three.
            auto bytes = std::make_shared<const Bytes>(encodeServerMessage(out.message));
            for (PeerId peer : out.to) {
                auto it = links.find(peer);
                if (it == links.end()) continue;
                it->second.inbox.push_back(Link::Delivery{at + latency, bytes});
                if (out.closeAfter) it->second.closedByServer = true;
                ++stats.messages;
                stats.messageBytes += bytes->size();
            }
        }
    }

    void pump() {
        // Only the front is looked at, so requests reach the core in the order they were sent.
        // After the latency is lowered, a newer request with an earlier due time still waits
        // behind the older one.
        while (!toServer.empty() && toServer.front().due <= now) {
            InFlight item = std::move(toServer.front());
            toServer.pop_front();
            auto it = links.find(item.peer);
            if (it == links.end() || it->second.closedByServer || it->second.dropped) continue;
            core.receive(item.peer, item.bytes, item.due);
            route(item.due);
        }
    }

    void closeLink(PeerId peer) {
        // The link goes before the core is told, so nothing routed below can land in the inbox of
        // the peer that left.
        if (links.erase(peer) == 0) return;
        std::erase_if(toServer, [peer](const InFlight& f) { return f.peer == peer; });
        core.peerDisconnected(peer, now);
        route(now);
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
        // With the hub gone there is no core to join; the failure is kept for the next poll() to
        // report.
        if (_state->shutDown) {
            _pendingFailure = DisconnectCause::connectFailed;
            return;
        }
        _peer = _state->nextPeer++;
        _state->links.emplace(_peer, Link{});
        _state->core.peerConnected(_peer, _state->now);
        _state->route(_state->now);
    }

    void close() override {
        _pendingFailure = DisconnectCause::none;
        if (_peer == 0) return;
        // After a shutdown the links are already cleared and the core is no longer told of
        // departures.
        if (!_state->shutDown) _state->closeLink(_peer);
        _peer = 0;
    }

    void send(const Request& request) override {
        if (_peer == 0 || _state->shutDown) return;
        InFlight item{_state->now + _state->latency, _peer, encodeRequest(request)};
        ++_state->stats.requests;
        _state->stats.requestBytes += item.bytes.size();
        _state->toServer.push_back(std::move(item));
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
            _peer = 0;
            return;
        }
        _state->pump();
        auto it = _state->links.find(_peer);
        if (it == _state->links.end()) return;
        Link& link = it->second;
        // Checked before the connect notice and the inbox, so a link dropped before its first poll
        // reports only the timeout.
        if (link.dropped) {
            out.push_back(TransportEvent{TransportEvent::Kind::disconnected, {}, DisconnectCause::timeout});
            _state->links.erase(it);
            _peer = 0;
            return;
        }
        if (!link.connectReported) {
            link.connectReported = true;
            out.push_back(TransportEvent{TransportEvent::Kind::connected, {}, DisconnectCause::none});
        }
        // Messages are decoded from their encoded bytes, so each one passes through the wire
        // format in both directions.
        while (!link.inbox.empty() && link.inbox.front().due <= _state->now) {
            std::shared_ptr<const Bytes> bytes = std::move(link.inbox.front().bytes);
            link.inbox.pop_front();
            Result<ServerMessage> message = decodeServerMessage(*bytes);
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

MemoryHub::~MemoryHub() {
    // Transports that still hold the state see the flag in their next poll() and report
    // serverShutdown.
    _state->shutDown = true;
    _state->links.clear();
    _state->toServer.clear();
}

std::unique_ptr<NetTransport> MemoryHub::makeTransport() {
    return std::make_unique<MemoryHubTransport>(_state);
}

std::unique_ptr<NetClient> MemoryHub::makeClient(std::string nickname) {
    auto client = std::make_unique<NetClient>(makeTransport(), clock());
    client->nickname(std::move(nickname));
    return client;
}

double MemoryHub::nowMs() const {
    return _state->now;
}

void MemoryHub::advance(double ms) {
    if (ms > 0) _state->now += ms;
}

TimeSource MemoryHub::clock() const {
    // The weak pointer keeps a clock from prolonging the state's life; once the hub and its
    // transports are gone it reads 0.
    return [state = std::weak_ptr<State>(_state)] {
        auto s = state.lock();
        return s ? s->now : 0.0;
    };
}

void MemoryHub::latencyMs(double oneWay) {
    // Applies to what is sent or routed from now on; entries already queued keep their due time.
    _state->latency = oneWay > 0 ? oneWay : 0;
}

void MemoryHub::pump() {
    _state->pump();
}

PeerId MemoryHub::peerOf(const NetClient& client) const {
    const auto* transport = dynamic_cast<const MemoryHubTransport*>(client.transport());
    // 0 means no peer, as numbering starts at 1.
    return transport ? transport->peer() : 0;
}

void MemoryHub::drop(const NetClient& client) {
    const PeerId peer = peerOf(client);
    auto it = _state->links.find(peer);
    if (it == _state->links.end() || it->second.dropped) return;
    // The link stays, marked, until the client's poll() finds it and reports a timeout, while the
    // core hears of the loss at once.
    it->second.dropped = true;
    it->second.inbox.clear();
    std::erase_if(_state->toServer, [peer](const InFlight& f) { return f.peer == peer; });
    _state->core.peerDisconnected(peer, _state->now);
    _state->route(_state->now);
}

RoomCore& MemoryHub::core() {
    return _state->core;
}

MemoryHub::Stats MemoryHub::stats() const {
    return _state->stats;
}

}  // namespace zt::net
