#pragma once
// The networked views of one client: registration, ids in the local member's block, and what reaches
// a view from the room (stream records, remote calls, its owner's departure). Records and calls are
// matched to views by id; a view the room names that does not exist here is normal (a member still
// loading its map) and the message is dropped.
#include "platform/net/NetView.h"
#include "platform/wire/Protocol.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace zt::net {

class NetClient;

class ViewRegistry {
  public:
    explicit ViewRegistry(NetClient& client) : _client(client) {}
    /// Views still registered forget the client, which is going away.
    ~ViewRegistry();
    ViewRegistry(const ViewRegistry&) = delete;
    ViewRegistry& operator=(const ViewRegistry&) = delete;

    /// Takes `view` from any other client it was registered with.
    void add(NetView& view);
    void remove(NetView& view);
    /// A registered view's id changed from `oldId`.
    void reindex(NetView& view, int32_t oldId);
    /// Gives `view` the next free id of `actor`'s block (registering it if needed); false when every
    /// id of the block is taken.
    bool allocate(NetView& view, int32_t actor);
    /// A new room: ids are handed out from the start of the block again.
    void restartNumbering() { _nextViewNumber = 1; }

    /// The registered view with this id (the last one to take it), or nullptr.
    NetView* find(int32_t viewId) const;
    /// In registration order.
    const std::vector<NetView*>& all() const { return _views; }
    bool holds(const NetView& view) const { return view.client() == &_client; }

    /// Hands each record to its view, if that view exists here and `m.sender` owns it.
    void readRecords(const ViewRecordsMessage& m) const;
    void invoke(int32_t viewId, const std::string& method, const ValueArray& args, int32_t sender) const;
    /// Runs the owner-left handlers of the views `actor` owned.
    void ownerLeft(int32_t actor);

  private:
    /// Points `id` at the newest other registered view that holds it, or at none.
    void fallBack(int32_t id, const NetView* leaving);

    NetClient& _client;
    std::vector<NetView*> _views;
    std::unordered_map<int32_t, NetView*> _byId;
    int32_t _nextViewNumber = 1;
};

}  // namespace zt::net
