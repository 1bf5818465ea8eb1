/*
 * Opens IPv4 sockets on the loopback address, either bound to a port or connected to one, and
 * returns them non-blocking. The relays' read loops depend on that, since they go on until a call
 * reports that nothing is waiting.
 */
#include "support/linksim/LoopbackSocket.h"

#include <fcntl.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zt::linksim {

namespace {

void nonBlocking(int fd) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

}  // namespace

sockaddr_in loopbackAddress(uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    return a;
}

int boundLoopbackSocket(int type, uint16_t port) {
    const int fd = socket(AF_INET, type | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    const sockaddr_in a = loopbackAddress(port);
    if (bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0 ||
        (type == SOCK_STREAM && listen(fd, 16) != 0)) {
        close(fd);
        return -1;
    }
    nonBlocking(fd);
    return fd;
}

int connectedLoopbackSocket(int type, uint16_t port, int receiveBuffer) {
    const int fd = socket(AF_INET, type | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    // Set before connect(), because TCP settles its window scaling while connecting.
    if (receiveBuffer > 0) setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    // The connection to a loopback port is made at once (or refused at once): no need to wait for it.
    const sockaddr_in a = loopbackAddress(port);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
        close(fd);
        return -1;
    }
    if (type == SOCK_STREAM) {
        // Otherwise TCP could hold small writes back and add a delay that the link conditions did
        // not ask for.
        const int on = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }
    // Comes after connect(), since a non-blocking TCP connect would normally return EINPROGRESS
    // and be taken for a failure.
    nonBlocking(fd);
    return fd;
}

// The way to learn the port the kernel chose when the socket was bound to port 0.
uint16_t localPort(int fd) {
    sockaddr_in a{};
    socklen_t size = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size);
    return ntohs(a.sin_port);
}

}  // namespace zt::linksim
