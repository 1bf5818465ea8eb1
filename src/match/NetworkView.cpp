#include "match/NetworkView.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/net/NetClient.h"

namespace zt {

void NetworkView::onCreate() {
    // A fighter of a member who left goes with the member, on every member that still holds a copy.
    view.onOwnerLeft([self = Handle<NetworkView>(this)] {
        if (NetworkView* networkView = self.get()) GameObject::destroy(networkView->gameObject());
    });
    if (auto* client = Engine::current().subsystem<net::NetClient>()) client->registerView(view);
}

void NetworkView::onDestroy() {
    if (net::NetClient* client = view.client()) client->unregisterView(view);
}

}  // namespace zt
