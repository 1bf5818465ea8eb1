#pragma once
// Non-blocking sockets on 127.0.0.1 for the link simulator, which only ever listens and sends there.
#include <netinet/in.h>

#include <cstdint>

namespace zt::linksim {

/// A socket bound to 127.0.0.1:`port` (0: any free port); -1 on failure.
int boundLoopbackSocket(int type, uint16_t port = 0);
/// A socket connected to 127.0.0.1:`port`, with a receive buffer of `receiveBuffer` bytes when above 0;
/// -1 on failure.
int connectedLoopbackSocket(int type, uint16_t port, int receiveBuffer = 0);
uint16_t localPort(int fd);
sockaddr_in loopbackAddress(uint16_t port);

}  // namespace zt::linksim
