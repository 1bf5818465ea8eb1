#pragma once
// Observed-stream records held back while a connection is backed up. Each record is the whole state
// its view's owner wrote, so only the newest of each view is worth sending: a later record replaces
// the one held for its view, and once the connection drains it sends the newest of each view in one
// go instead of replaying every record it was handed. On a connection that never stalls the backlog
// stays empty.
#include "platform/wire/Protocol.h"

#include <cstdint>
#include <vector>

namespace zt::net {

class StreamBacklog {
  public:
    /// Holds `records`, each replacing the one held for its view.
    void hold(std::vector<ViewRecord> records);
    bool empty() const { return _records.empty(); }
    /// The records held, in the order their views first came; the backlog is empty after.
    std::vector<ViewRecord> take();
    /// Records replaced by a newer one before they were sent, since the start.
    uint64_t superseded() const { return _superseded; }

  private:
    std::vector<ViewRecord> _records;
    uint64_t _superseded = 0;
};

}  // namespace zt::net
