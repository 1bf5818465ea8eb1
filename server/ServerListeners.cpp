#include "ServerListeners.h"

#include "platform/core/Log.h"

#include <fmt/format.h>
#include <poll.h>

#include <chrono>

namespace zt::server {

namespace {

/// An ENet host needs servicing now and then even without traffic: its resends, pings and time-outs
/// run only then.
constexpr double kIdleServiceMs = 5;

double steadyMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

ServerListeners::ServerListeners(std::vector<std::unique_ptr<net::EnetListener>> udp,
                                 std::unique_ptr<net::WebSocketListener> ws)
    : _udp(std::move(udp)), _ws(std::move(ws)), _servicedAt(_udp.size(), 0) {
    if (_ws)
        for (const auto& listener : _udp)
            if (!_ws->watch(listener->socketHandle()))
                log::warn("websocket: cannot wait on a UDP socket too");
}

void ServerListeners::turn(int waitMs) {
    if (_udp.size() == 1 && !_ws) return _udp[0]->service(waitMs);  // ENet's own wait
    if (_ws) {
        _ws->turn(waitMs);  // the wait ends on UDP traffic too; a signal ends it early
        waitMs = 0;
    }
    serviceUdp(waitMs);
}

void ServerListeners::serviceUdp(int waitMs) {
    std::vector<pollfd> sockets;
    sockets.reserve(_udp.size());
    for (const auto& listener : _udp)
        sockets.push_back({listener->socketHandle(), POLLIN, 0});
    poll(sockets.data(), sockets.size(), waitMs);  // a signal ends it early
    const double now = steadyMs();
    for (std::size_t i = 0; i < _udp.size(); ++i) {
        if ((sockets[i].revents & POLLIN) == 0 && now - _servicedAt[i] < kIdleServiceMs) continue;
        _udp[i]->service(0);
        _servicedAt[i] = now;
    }
    // A message from a member of one host reaches members of every host, in this turn.
    for (const auto& listener : _udp)
        listener->sendQueued();
}

std::size_t ServerListeners::connections() const {
    std::size_t n = _ws ? _ws->connections() : 0;
    for (const auto& listener : _udp)
        n += listener->connections();
    return n;
}

std::string ServerListeners::figures() const {
    std::size_t udp = 0;
    uint64_t backlogClosed = 0;
    std::string shares;
    for (const auto& listener : _udp) {
        udp += listener->connections();
        backlogClosed += listener->stats().backlogClosed;
        shares += fmt::format("{}{}", shares.empty() ? "" : "/", listener->connections());
    }
    std::string line = fmt::format("listeners udp={} udpBacklogClosed={}", udp, backlogClosed);
    if (_udp.size() > 1) line += fmt::format(" udpHosts={}", shares);
    if (_ws) {
        const net::WebSocketListenerStats s = _ws->stats();
        line += fmt::format(" websocket={} websocketMembers={} supersededRecords={} backlogClosed={}",
                            _ws->connections(), _ws->members(), s.supersededRecords, s.backlogClosed);
    }
    return line;
}

void ServerListeners::close() {
    _ws.reset();
    _udp.clear();
}

}  // namespace zt::server
