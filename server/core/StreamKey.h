#pragma once
// What one message of stream records stands for: who sent it and which views it updates. A backed-up
// connection may drop a queued message once a newer one from the same sender updates every view the
// queued one does: the newer carries each of those views' newest state, so nothing is lost but age.
// A message covering fewer views never replaces one covering more (a record left out because its view
// did not change must not take the last change with it).
#include "platform/wire/Protocol.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace zt::net {

struct StreamKey {
    int32_t sender = 0;
    std::vector<int32_t> views;  ///< sorted, no repeats

    /// Whether this newer message makes `older` redundant.
    bool supersedes(const StreamKey& older) const;
};

/// Shared by every receiver of one message, like its bytes.
using SharedStreamKey = std::shared_ptr<const StreamKey>;

StreamKey streamKeyOf(int32_t sender, const std::vector<ViewRecord>& records);

}  // namespace zt::net
