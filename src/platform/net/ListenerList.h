#pragma once
// The listeners of one client and the way they are told things: in the order they were added, those
// added during a notification hearing from the next one on, those removed during it skipped.
#include "platform/net/NetListener.h"

#include <cstddef>
#include <vector>

namespace zt::net {

class NetClient;

class ListenerList {
  public:
    explicit ListenerList(NetClient& client) : _client(client) {}
    /// Listeners still registered forget the client, which is going away.
    ~ListenerList();
    ListenerList(const ListenerList&) = delete;
    ListenerList& operator=(const ListenerList&) = delete;

    /// Takes `listener` from any other client it was registered with.
    void add(NetListener& listener);
    void remove(NetListener& listener);

    template <typename F>
    void notify(F&& f) {
        ++_depth;
        const std::size_t count = _listeners.size();
        for (std::size_t i = 0; i < count && i < _listeners.size(); ++i) {
            if (NetListener* listener = _listeners[i]) f(*listener);
        }
        if (--_depth == 0) std::erase(_listeners, nullptr);
    }

  private:
    NetClient& _client;
    std::vector<NetListener*> _listeners;
    int _depth = 0;  ///< notifications under way; removals leave a null to compact afterwards
};

}  // namespace zt::net
