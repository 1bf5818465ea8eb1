/*
 * Keeps the list of listeners and each listener's pointer back to its client in step: adding one
 * takes it off its former client first, and destroying the list clears the pointers that remain.
 */
#include "platform/net/ListenerList.h"

#include "platform/net/NetClient.h"

#include <algorithm>

namespace zt::net {

ListenerList::~ListenerList() {
    for (NetListener* listener : _listeners) {
        if (listener) listener->registeredWith(nullptr, NetClientKey{});
    }
}

void ListenerList::add(NetListener& listener) {
    if (listener.registeredClient() == &_client) return;
    if (NetClient* other = listener.registeredClient()) other->removeListener(listener);
    listener.registeredWith(&_client, NetClientKey{});
    _listeners.push_back(&listener);
}

void ListenerList::remove(NetListener& listener) {
    if (listener.registeredClient() != &_client) return;
    listener.registeredWith(nullptr, NetClientKey{});
    auto it = std::find(_listeners.begin(), _listeners.end(), &listener);
    if (it == _listeners.end()) return;
    // During a notification the slot is emptied instead of erased, so the other entries keep their
    // positions.
    if (_depth > 0) {
        *it = nullptr;  // compacted when the notification is over
    } else {
        _listeners.erase(it);
    }
}

}  // namespace zt::net
