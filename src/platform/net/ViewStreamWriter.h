#pragma once
// The observed streams of the views this member owns: one record per view at the serialisation rate,
// gathered into one message. A record that says nothing new is left out once its readers have seen
// it settle.
#include "platform/wire/Protocol.h"

#include <cstdint>
#include <optional>
#include <unordered_map>

namespace zt::net {

class ViewRegistry;

class ViewStreamWriter {
  public:
    /// The records due at `nowMs` from the views of `registry` that `localActor` owns, at `rate` records
    /// a second; nothing when none is due or there is nobody but this member to read them.
    std::optional<ViewRecordsRequest> write(double nowMs, const ViewRegistry& registry, int32_t localActor,
                                            int rate, std::size_t memberCount);
    /// The view is gone: its next record, under a new owner of the id, is news.
    void forget(int32_t viewId) { _sent.erase(viewId); }
    /// Someone new listens, who has heard nothing yet: the next records all go.
    void everyoneListens() { _sent.clear(); }
    /// A new room: the rhythm starts over too.
    void restart();

  private:
    /// The last record sent for each owned view, so that one saying nothing new can be left out.
    struct SentRecord {
        ValueArray values;
        bool repeated = false;  ///< the same values went twice in a row: the readers have seen them settle
        double sentAtMs = 0;
    };
    std::unordered_map<int32_t, SentRecord> _sent;
    double _nextAt = 0;
};

}  // namespace zt::net
