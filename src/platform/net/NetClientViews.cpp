// NetClient: networked views (registry, id allocation, observed streams, remote calls) and the
// shared clock.
#include "platform/core/Log.h"
#include "platform/net/NetClient.h"

#include <algorithm>
#include <cmath>

namespace zt::net {

namespace {

constexpr std::size_t kClockSamplesKept = 8;
/// A record equal to the last two sent for its view is left out, but one goes at least this often (the
/// stream may lose records, and a reader may have missed the last ones).
constexpr double kUnchangedRecordRefreshMs = 1000;

}  // namespace

void NetClient::registerView(NetView& view) {
    if (view._client == this) return;
    if (view._client) view._client->unregisterView(view);
    view._client = this;
    _views.push_back(&view);
    if (view.viewId() != 0) reindexView(view, 0);
}

void NetClient::unregisterView(NetView& view) {
    if (view._client != this) return;
    std::erase(_views, &view);
    const int32_t id = view.viewId();
    _sentRecords.erase(id);
    view._client = nullptr;
    // Drop the id's entry, falling back to an older view that holds the same id.
    auto it = _viewsById.find(id);
    if (it != _viewsById.end() && it->second == &view) {
        _viewsById.erase(it);
        for (auto older = _views.rbegin(); older != _views.rend(); ++older) {
            if ((*older)->viewId() == id) {
                _viewsById[id] = *older;
                break;
            }
        }
    }
}

void NetClient::reindexView(NetView& view, int32_t oldId) {
    if (oldId != 0) {
        auto it = _viewsById.find(oldId);
        if (it != _viewsById.end() && it->second == &view) {
            _viewsById.erase(it);
            for (auto older = _views.rbegin(); older != _views.rend(); ++older) {
                if (*older != &view && (*older)->viewId() == oldId) {
                    _viewsById[oldId] = *older;
                    break;
                }
            }
        }
    }
    const int32_t id = view.viewId();
    if (id == 0) return;
    NetView*& slot = _viewsById[id];
    if (slot && slot != &view)
        log::warn("net: view id {} is already taken; the newer view takes it over", id);
    slot = &view;
}

bool NetClient::allocateViewId(NetView& view) {
    if (!inRoom()) {
        log::warn("net: a view id can only be allocated in a room");
        return false;
    }
    const int32_t base = localActor() * kViewIdsPerActor;
    // Ids are handed out in turn, so a freed id is not reused at once (late records for the old view
    // would reach the new one).
    for (int32_t tries = 1; tries < kViewIdsPerActor; ++tries) {
        const int32_t id = base + _nextViewNumber;
        _nextViewNumber = _nextViewNumber % (kViewIdsPerActor - 1) + 1;
        if (!_viewsById.contains(id)) {
            registerView(view);
            view.viewId(id);
            return true;
        }
    }
    log::warn("net: every view id of actor {} is in use", localActor());
    return false;
}

NetView* NetClient::findView(int32_t viewId) const {
    auto it = _viewsById.find(viewId);
    return it == _viewsById.end() ? nullptr : it->second;
}

bool NetClient::rpc(const NetView& view, std::string_view method, RpcTarget target, ValueArray args) {
    if (!requireRoom("rpc")) return false;
    const int32_t id = view.viewId();
    if (!isValidViewId(id)) {
        log::warn("net: call \"{}\" through view {} that has no valid id", method, id);
        return false;
    }
    if (target == RpcTarget::others && view.ownerActor() != localActor()) {
        log::warn("net: call \"{}\" to others through view {} that this member does not own", method, id);
        return false;
    }
    if (_offline) {
        // Alone: a call to the owner comes back here (the local member owns every view it made); a call to
        // others reaches nobody.
        if (target == RpcTarget::owner && view.ownerActor() == localActor()) {
            queueLocal([this, id, name = std::string(method), args = std::move(args)] {
                if (inRoom()) deliverRpc(id, name, args, localActor());
            });
        }
        return true;
    }
    send(RpcRequest{id, std::string(method), std::move(args), target});
    return true;
}

void NetClient::deliverRpc(int32_t viewId, const std::string& method, const ValueArray& args,
                           int32_t sender) {
    NetView* view = findView(viewId);
    if (!view) {
        log::info("net: call \"{}\" for view {}, which does not exist here; dropped", method.substr(0, 64),
                  viewId);
        return;
    }
    if (!view->invokeRpc(method, args, NetRpcInfo{sender, viewId})) {
        log::warn("net: call \"{}\" on view {}: no handler takes {}", method.substr(0, 64), viewId,
                  toString(Value(args)));
    }
}

void NetClient::deliverRecords(const ViewRecordsMessage& m) {
    const NetStreamInfo info{m.sender, m.serverTimeMs};
    for (const ViewRecord& record : m.records) {
        NetView* view = findView(record.viewId);
        // Records for views not created here yet are normal (a joiner still in the lobby): dropped.
        if (!view || view->ownerActor() != m.sender || view->isMine()) continue;
        NetStreamReader reader(record.values);
        view->readStream(reader, info);
    }
}

void NetClient::writeViewRecords(double nowMs) {
    if (nowMs < _nextSerializeAt) return;
    const double interval = 1000.0 / std::max(1, _settings.serializationRate);
    // Keep the rhythm, but after a stall start over rather than catching up in a burst.
    _nextSerializeAt = _nextSerializeAt + interval > nowMs ? _nextSerializeAt + interval : nowMs + interval;
    if (_room->members.size() < 2) return;  // nobody to read them

    ViewRecordsRequest request;
    // A snapshot with lifetime tokens: a writer may destroy or register views.
    std::vector<std::pair<NetView*, std::weak_ptr<int>>> snapshot;
    snapshot.reserve(_views.size());
    for (NetView* view : _views)
        snapshot.emplace_back(view, view->_alive);
    for (auto& [view, alive] : snapshot) {
        if (alive.expired() || view->_client != this || view->_observers.empty()) continue;
        if (!isValidViewId(view->viewId()) || view->ownerActor() != localActor()) continue;
        const int32_t id = view->viewId();
        NetStreamWriter writer;
        view->writeStream(writer);
        if (writer.values().empty()) continue;
        // A fighter that stands still or lies dead says the same thing ten times a second: after
        // twice (so that readers see it has stopped) it is said again only now and then.
        SentRecord& last = _sentRecords[id];
        const bool same = last.sentAtMs > 0 && writer.values() == last.values;
        if (same && last.repeated && nowMs - last.sentAtMs < kUnchangedRecordRefreshMs) continue;
        last.repeated = same;
        last.values = writer.values();
        last.sentAtMs = nowMs;
        request.records.push_back(ViewRecord{id, writer.take()});
    }
    if (!request.records.empty()) send(request);
}

// ---- Clock ----

void NetClient::clockSample(double serverMs, double sentAtLocalMs) {
    const double now = _time();
    const double rtt = std::max(0.0, now - sentAtLocalMs);
    // The reply was made about half a round trip ago.
    _clockSamples.push_back(ClockSample{serverMs + rtt / 2 - now, rtt});
    if (_clockSamples.size() > kClockSamplesKept) _clockSamples.erase(_clockSamples.begin());
    // The sample with the shortest round trip has the smallest error.
    const auto best =
        std::min_element(_clockSamples.begin(), _clockSamples.end(),
                         [](const ClockSample& a, const ClockSample& b) { return a.rttMs < b.rttMs; });
    _clockOffsetMs = best->offsetMs;
}

double NetClient::serverTimeMs() const {
    const double local = _time();
    if (_offline) return local;
    const double t = std::max(local + _clockOffsetMs, _lastServerTimeMs);
    _lastServerTimeMs = t;
    return t;
}

}  // namespace zt::net
