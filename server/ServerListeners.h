#pragma once
// Every listener of one room host in one loop: the UDP listeners (one, or several sharing the port so
// that each ENet host walks only its share of the peer slots and the process takes more members than
// one host's 4,095) and the WebSocket listener. One wait covers every socket; after it, only the UDP
// hosts with traffic, or not serviced for a while, are serviced, and each listener's replies to the
// others' connections go out in the same turn.
#include "server/listen/EnetListener.h"
#include "server/listen/WebSocketListener.h"

#include <memory>
#include <string>
#include <vector>

namespace zt::server {

class ServerListeners {
  public:
    ServerListeners(std::vector<std::unique_ptr<net::EnetListener>> udp,
                    std::unique_ptr<net::WebSocketListener> ws);

    /// Waits up to `waitMs` for traffic on any socket and handles everything that arrived.
    void turn(int waitMs);

    std::size_t connections() const;
    net::WebSocketListener* ws() { return _ws.get(); }
    /// "listeners udp=… …" for the periodic log line; with several UDP hosts, each one's share too.
    std::string figures() const;
    /// Whoever has not answered is dropped now.
    void close();

  private:
    /// Services the UDP hosts whose sockets are readable or that have waited too long, then sends
    /// whatever any of them has queued.
    void serviceUdp(int waitMs);

    std::vector<std::unique_ptr<net::EnetListener>> _udp;
    std::unique_ptr<net::WebSocketListener> _ws;
    std::vector<double> _servicedAt;  ///< steady-clock milliseconds of each host's last service
};

}  // namespace zt::server
