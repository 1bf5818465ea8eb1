#pragma once
// Proof that a call comes from the network client's own bookkeeping. A view and a listener each keep
// a pointer to the client they are registered with, so that they can unregister when destroyed; only
// the client's registries may move that pointer, and they show it with one of these.
namespace zt::net {

class ListenerList;
class ViewRegistry;

class NetClientKey {
    friend class ListenerList;
    friend class ViewRegistry;
    NetClientKey() = default;
};

}  // namespace zt::net
