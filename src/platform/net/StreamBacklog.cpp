#include "platform/net/StreamBacklog.h"

#include <algorithm>

namespace zt::net {

void StreamBacklog::hold(std::vector<ViewRecord> records) {
    for (ViewRecord& record : records) {
        // A member owns a handful of views: a scan is cheaper than any index.
        const auto held = std::find_if(_records.begin(), _records.end(),
                                       [&](const ViewRecord& r) { return r.viewId == record.viewId; });
        if (held == _records.end()) {
            _records.push_back(std::move(record));
        } else {
            held->values = std::move(record.values);
            ++_superseded;
        }
    }
}

std::vector<ViewRecord> StreamBacklog::take() {
    std::vector<ViewRecord> out;
    out.swap(_records);
    return out;
}

}  // namespace zt::net
