#include "platform/net/ViewStreamWriter.h"

#include "platform/net/ViewRegistry.h"

#include <algorithm>
#include <memory>

namespace zt::net {

namespace {

/// A record equal to the last two sent for its view is left out, but one goes at least this often (the
/// stream may lose records, and a reader may have missed the last ones).
constexpr double kUnchangedRecordRefreshMs = 1000;

}  // namespace

void ViewStreamWriter::restart() {
    _sent.clear();
    _nextAt = 0;
}

std::optional<ViewRecordsRequest> ViewStreamWriter::write(double nowMs, const ViewRegistry& registry,
                                                          int32_t localActor, int rate,
                                                          std::size_t memberCount) {
    if (nowMs < _nextAt) return std::nullopt;
    const double interval = 1000.0 / std::max(1, rate);
    // Keep the rhythm, but after a stall start over rather than catching up in a burst.
    _nextAt = _nextAt + interval > nowMs ? _nextAt + interval : nowMs + interval;
    if (memberCount < 2) return std::nullopt;  // nobody to read them

    ViewRecordsRequest request;
    // A snapshot with lifetime tokens: a writer may destroy or register views.
    std::vector<std::pair<NetView*, std::weak_ptr<const int>>> snapshot;
    snapshot.reserve(registry.all().size());
    for (NetView* view : registry.all())
        snapshot.emplace_back(view, view->lifetime());
    for (auto& [view, alive] : snapshot) {
        if (alive.expired() || !registry.holds(*view) || !view->observed()) continue;
        if (!isValidViewId(view->viewId()) || view->ownerActor() != localActor) continue;
        const int32_t id = view->viewId();
        NetStreamWriter writer;
        view->writeStream(writer);
        if (writer.values().empty()) continue;
        // A fighter that stands still or lies dead says the same thing ten times a second: after
        // twice (so that readers see it has stopped) it is said again only now and then.
        SentRecord& last = _sent[id];
        const bool same = last.sentAtMs > 0 && writer.values() == last.values;
        if (same && last.repeated && nowMs - last.sentAtMs < kUnchangedRecordRefreshMs) continue;
        last.repeated = same;
        last.values = writer.values();
        last.sentAtMs = nowMs;
        request.records.push_back(ViewRecord{id, writer.take()});
    }
    if (request.records.empty()) return std::nullopt;
    return request;
}

}  // namespace zt::net
