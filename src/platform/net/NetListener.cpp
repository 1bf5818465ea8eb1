/*
 * Takes a listener that is being destroyed off the client it is registered with.
 */
#include "platform/net/NetListener.h"

#include "platform/net/NetClient.h"

namespace zt::net {

NetListener::~NetListener() {
    if (_client) _client->removeListener(*this);
}

}  // namespace zt::net
