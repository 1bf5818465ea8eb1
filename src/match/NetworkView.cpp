#include "match/NetworkView.h"

#include "platform/core/Engine.h"
#include "platform/net/NetClient.h"

namespace zt {

void NetworkView::onCreate() {
    if (auto* client = Engine::current().subsystem<net::NetClient>()) client->registerView(view);
}

void NetworkView::onDestroy() {
    if (net::NetClient* client = view.client()) client->unregisterView(view);
}

}  // namespace zt
