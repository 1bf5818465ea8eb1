/*
 * Builds and compares stream keys; streamKeyOf() sorts the views because the subset test in
 * supersedes() needs sorted ranges.
 */
#include "server/core/StreamKey.h"

#include <algorithm>

namespace zt::net {

bool StreamKey::supersedes(const StreamKey& older) const {
    // Views {1, 2, 3} supersede {1, 3} but not {1, 4}; equal sets also pass.
    return sender == older.sender &&
           std::includes(views.begin(), views.end(), older.views.begin(), older.views.end());
}

StreamKey streamKeyOf(int32_t sender, const std::vector<ViewRecord>& records) {
    StreamKey key{sender, {}};
    key.views.reserve(records.size());
    for (const ViewRecord& record : records)
        key.views.push_back(record.viewId);
    std::sort(key.views.begin(), key.views.end());
    key.views.erase(std::unique(key.views.begin(), key.views.end()), key.views.end());
    return key;
}

}  // namespace zt::net
