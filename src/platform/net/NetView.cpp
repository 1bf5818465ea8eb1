#include "platform/net/NetView.h"

#include "platform/core/Log.h"
#include "platform/net/NetClient.h"

#include <algorithm>

namespace zt::net {

NetView::NetView() = default;

NetView::~NetView() {
    if (_client) _client->unregisterView(*this);
}

void NetView::viewId(int32_t id) {
    if (id == _viewId) return;
    const int32_t old = _viewId;
    _viewId = id;
    if (_client) _client->viewIdChanged(*this, old);
}

bool NetView::isMine() const {
    if (_viewId == 0) return true;
    return _client && _client->localActor() != 0 && ownerActor() == _client->localActor();
}

void NetView::addObserver(NetObserver& observer) {
    if (std::find(_observers.begin(), _observers.end(), &observer) == _observers.end()) {
        _observers.push_back(&observer);
    }
}

void NetView::removeObserver(NetObserver& observer) {
    std::erase(_observers, &observer);
}

void NetView::addRpcHandler(std::string method, RpcHandler handler) {
    _rpcHandlers.emplace_back(std::move(method), std::move(handler));
}

void NetView::removeRpcHandlers(std::string_view method) {
    std::erase_if(_rpcHandlers, [method](const auto& entry) { return entry.first == method; });
}

bool NetView::rpc(std::string_view method, RpcTarget target, ValueArray args) {
    if (!_client) {
        log::warn("net: call \"{}\" through a view that is not registered", method);
        return false;
    }
    return _client->rpc(*this, method, target, std::move(args));
}

void NetView::ownerHasLeft() {
    // A copy: the handler usually destroys the view, and this handler with it.
    const std::function<void()> handler = _ownerLeft;
    if (handler) handler();
}

void NetView::writeStream(NetStreamWriter& writer) {
    std::weak_ptr<int> alive = _alive;
    // By index over the live list: an observer may remove itself (or the view may go) meanwhile.
    for (std::size_t i = 0; i < _observers.size(); ++i) {
        _observers[i]->writeStream(writer);
        if (alive.expired()) return;
    }
}

void NetView::readStream(NetStreamReader& reader, const NetStreamInfo& info) {
    std::weak_ptr<int> alive = _alive;
    // By index over the live list: an observer may remove itself (or the view may go) meanwhile.
    for (std::size_t i = 0; i < _observers.size(); ++i) {
        _observers[i]->readStream(reader, info);
        if (alive.expired()) return;
    }
}

bool NetView::invokeRpc(const std::string& method, const ValueArray& args, const NetRpcInfo& info) {
    // A copy: a handler may add or remove handlers, or destroy the view.
    const auto handlers = _rpcHandlers;
    for (const auto& [name, handler] : handlers) {
        if (name == method && handler(args, info)) return true;
    }
    return false;
}

}  // namespace zt::net
