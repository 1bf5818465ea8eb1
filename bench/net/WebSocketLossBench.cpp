// What a member behind a lossy link sees of a full room's stream records, over WebSocket against UDP.
// A real zintar-server on loopback; seven members send their fighters' records at the game's rate (10 a
// second; the first, as the master, four bots' too), stamped with the time they were sent. One more
// member receives them through a proxy that this bench starts on loopback and that loses packets:
//   - UDP: each datagram, either way, is dropped with the given probability.
//   - TCP: each segment (a read of at most 1448 bytes), either way, is lost with the given probability;
//     a lost segment is held for a retransmission timeout (200 ms, doubled each time the resend is lost
//     too), and everything behind it waits for it, as TCP delivers in order. The proxy keeps no more
//     than 4 segments of its own (a small congestion window) before it stops reading, and its socket
//     towards the server has a small receive buffer, so the server sees what a real sender sees: bytes
//     it sent that the far end has not acknowledged.
// Figures per run: the age of the newest state the receiver holds for each view, sampled every 10 ms
// (`age_p50/p95/p99`, milliseconds; 0 to 100 ms of it is the send interval), and the delay of each
// record from its sending to its receipt (`delay_p50/p95/p99`), with the records sent and received.
// Carriers: 0 UDP, 1 WebSocket with superseded records dropped (the default), 2 WebSocket replaying
// every record. `linkKBps` > 0: the TCP link towards the receiver carries at most that many kilobytes
// a second (a crowded mobile link), less than the room's stream. `backedUpKB`: the server's
// webSocket.backedUpBytes, in kilobytes. Seconds per run: ZINTAR_BENCH_SECONDS
// (default 20). Only 127.0.0.1 is ever a target, and every run ends by itself.
#include "platform/net/native/EnetTransport.h"
#include "platform/net/native/WebSocketTransport.h"
#include "support/ServerProcess.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <map>
#include <random>
#include <thread>

using namespace zt::net;
using namespace std::chrono_literals;

namespace {

double nowMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int loopbackSocket(int type, uint16_t port, int receiveBuffer = 0) {
    const int fd = socket(AF_INET, type | SOCK_CLOEXEC, 0);
    if (receiveBuffer > 0) setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    if (type == SOCK_STREAM && port != 0) {
        connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    } else if (type == SOCK_DGRAM && port != 0) {
        connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    } else {
        bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    return fd;
}

uint16_t localPort(int fd) {
    sockaddr_in a{};
    socklen_t size = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size);
    return ntohs(a.sin_port);
}

/// A loopback proxy in a thread of its own that loses packets; it ends with its owner.
class LossyProxy {
  public:
    /// `bytesPerSecond` > 0: towards the client, a TCP link carries no more than that.
    LossyProxy(bool tcp, uint16_t upstream, double loss, uint64_t seed, double bytesPerSecond = 0)
        : _tcp(tcp), _upstreamPort(upstream), _loss(loss), _bytesPerSecond(bytesPerSecond), _random(seed) {
        _listen = loopbackSocket(tcp ? SOCK_STREAM : SOCK_DGRAM, 0);
        if (tcp) listen(_listen, 1);
        _port = localPort(_listen);
        _thread = std::thread([this] { _tcp ? runTcp() : runUdp(); });
    }
    ~LossyProxy() {
        _stop = true;
        _thread.join();
        for (int fd : {_listen, _client, _server})
            if (fd >= 0) close(fd);
    }
    uint16_t port() const { return _port; }

  private:
    bool lost() { return std::uniform_real_distribution<double>(0, 1)(_random) < _loss; }

    void runUdp() {
        _server = loopbackSocket(SOCK_DGRAM, _upstreamPort);
        sockaddr_in client{};
        socklen_t clientSize = 0;
        uint8_t buffer[4096];
        while (!_stop) {
            pollfd fds[2] = {{_listen, POLLIN, 0}, {_server, POLLIN, 0}};
            if (poll(fds, 2, 20) <= 0) continue;
            if (fds[0].revents & POLLIN) {
                sockaddr_in from{};
                socklen_t size = sizeof from;
                const ssize_t n =
                    recvfrom(_listen, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &size);
                if (n > 0) {
                    client = from;
                    clientSize = size;
                    if (!lost()) send(_server, buffer, static_cast<std::size_t>(n), 0);
                }
            }
            if (fds[1].revents & POLLIN) {
                const ssize_t n = recv(_server, buffer, sizeof buffer, 0);
                if (n > 0 && clientSize > 0 && !lost())
                    sendto(_listen, buffer, static_cast<std::size_t>(n), 0,
                           reinterpret_cast<sockaddr*>(&client), clientSize);
            }
        }
    }

    struct Segment {
        double releaseAt = 0;
        std::vector<uint8_t> bytes;
        std::size_t sent = 0;
    };
    struct Pipe {
        int from = -1;
        int to = -1;
        std::deque<Segment> queue;
        bool ended = false;
        double bytesPerSecond = 0;  ///< 0: as fast as loopback
        double freeAt = 0;          ///< when the link has carried the last segment
    };

    static constexpr std::size_t kSegmentBytes = 1448;
    /// In flight beyond the server's reach: what a real sender would count as sent and unacknowledged
    /// sits here instead, so it is kept to a few segments.
    static constexpr std::size_t kWindowSegments = 4;
    static constexpr double kRetransmitMs = 200;

    /// Reads what the window allows, each segment lost or not, and sends what is due, in order.
    void pump(Pipe& pipe, bool readable) {
        const double now = nowMs();
        if (readable && pipe.queue.size() < kWindowSegments) {
            Segment s;
            s.bytes.resize(kSegmentBytes);
            const ssize_t n = recv(pipe.from, s.bytes.data(), s.bytes.size(), 0);
            if (n == 0) pipe.ended = true;
            if (n > 0) {
                s.bytes.resize(static_cast<std::size_t>(n));
                double hold = 0;
                if (lost()) {
                    hold = kRetransmitMs;
                    while (lost())
                        hold *= 2;
                }
                s.releaseAt = std::max(pipe.queue.empty() ? 0.0 : pipe.queue.back().releaseAt, now + hold);
                pipe.queue.push_back(std::move(s));
            }
        }
        while (!pipe.queue.empty() && pipe.queue.front().releaseAt <= now && pipe.freeAt <= now) {
            Segment& s = pipe.queue.front();
            const ssize_t n = send(pipe.to, s.bytes.data() + s.sent, s.bytes.size() - s.sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            s.sent += static_cast<std::size_t>(n);
            if (s.sent < s.bytes.size()) break;
            if (pipe.bytesPerSecond > 0)
                pipe.freeAt = std::max(pipe.freeAt, now) +
                              1000.0 * static_cast<double>(s.bytes.size()) / pipe.bytesPerSecond;
            pipe.queue.pop_front();
        }
    }

    void runTcp() {
        while (!_stop && _client < 0) {
            pollfd p{_listen, POLLIN, 0};
            if (poll(&p, 1, 20) > 0)
                _client = accept4(_listen, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        }
        // A small window towards the server: what is held here soon stays unacknowledged there.
        _server = loopbackSocket(SOCK_STREAM, _upstreamPort, 2048);
        Pipe down{_server, _client, {}, false, _bytesPerSecond, 0};
        Pipe up{_client, _server, {}, false, 0, 0};
        while (!_stop && !down.ended && !up.ended) {
            pollfd fds[2] = {{_server, POLLIN, 0}, {_client, POLLIN, 0}};
            poll(fds, 2, 1);
            pump(down, fds[0].revents & (POLLIN | POLLHUP));
            pump(up, fds[1].revents & (POLLIN | POLLHUP));
        }
    }

    bool _tcp;
    uint16_t _upstreamPort;
    double _loss;
    double _bytesPerSecond;
    std::mt19937_64 _random;
    int _listen = -1;
    int _client = -1;
    int _server = -1;
    uint16_t _port = 0;
    std::atomic<bool> _stop{false};
    std::thread _thread;
};

/// One member on a transport: says hello, joins or creates the room, and hands over what arrives.
struct Member {
    std::unique_ptr<NetTransport> transport;
    bool joined = false;
    int32_t actor = 0;

    Member(bool webSocket, uint16_t port) {
        if (webSocket)
            transport = std::make_unique<WebSocketTransport>();
        else
            transport = std::make_unique<EnetTransport>();
        NetSettings settings;
        settings.port = port;
        settings.webSocket = webSocket;
        transport->open(settings);
    }

    /// Polls; returns the messages, having answered the handshake on the way.
    std::vector<ServerMessage> poll(bool create) {
        std::vector<TransportEvent> events;
        transport->poll(events);
        std::vector<ServerMessage> out;
        for (TransportEvent& e : events) {
            if (e.kind == TransportEvent::Kind::connected) {
                transport->send(HelloRequest{kProtocolVersion, "zintar", "bench", "m"});
            } else if (e.kind == TransportEvent::Kind::message) {
                if (std::holds_alternative<WelcomeMessage>(e.message)) {
                    if (create)
                        transport->send(CreateRoomRequest{.name = "bench"});
                    else
                        transport->send(JoinRoomRequest{.name = "bench"});
                } else if (auto* j = std::get_if<JoinedMessage>(&e.message)) {
                    joined = true;
                    actor = j->localActor;
                } else {
                    out.push_back(std::move(e.message));
                }
            }
        }
        return out;
    }
};

double percentile(std::vector<double>& v, double p) {
    if (v.empty()) return 0;
    const auto k = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1));
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
    return v[k];
}

void DelayUnderLoss(benchmark::State& state) {
    const int carrier = static_cast<int>(state.range(0));
    const double loss = static_cast<double>(state.range(1)) / 100.0;
    const double bytesPerSecond = static_cast<double>(state.range(2)) * 1000.0;
    const char* secondsText = std::getenv("ZINTAR_BENCH_SECONDS");
    const double seconds = secondsText ? std::atof(secondsText) : 20.0;
    const std::string config = fmt::format(
        R"({{"log": {{"level": "warning", "statsIntervalSeconds": 0}},
             "webSocket": {{"dropSuperseded": {}, "backedUpBytes": {}}}}})",
        carrier == 1 ? "true" : "false", state.range(3) * 1024);

    for (auto _ : state) {
        zt::test::ServerProcess server({.config = config});
        if (!server.ok()) {
            state.SkipWithError(server.error().c_str());
            return;
        }
        std::vector<std::unique_ptr<Member>> senders;
        senders.push_back(std::make_unique<Member>(false, server.port()));
        const double setUpUntil = nowMs() + 5000;
        while (!senders[0]->joined && nowMs() < setUpUntil) {
            senders[0]->poll(true);
            std::this_thread::sleep_for(1ms);
        }
        for (int i = 1; i < 7; ++i)
            senders.push_back(std::make_unique<Member>(false, server.port()));
        LossyProxy proxy(carrier != 0, carrier == 0 ? server.port() : server.wsPort(), loss,
                         static_cast<uint64_t>(state.range(1)) * 7919 + 1, bytesPerSecond);
        Member receiver(carrier != 0, proxy.port());
        auto everyoneIn = [&] {
            return receiver.joined &&
                   std::all_of(senders.begin(), senders.end(), [](const auto& s) { return s->joined; });
        };
        while (!everyoneIn() && nowMs() < setUpUntil + 5000) {
            for (auto& s : senders)
                s->poll(false);
            receiver.poll(false);
            std::this_thread::sleep_for(1ms);
        }
        if (!everyoneIn()) {
            state.SkipWithError("the members did not all join");
            return;
        }

        std::vector<double> ages;
        std::vector<double> delays;
        std::map<int32_t, double> newest;  // view → send time of the newest record held
        uint64_t sent = 0;
        const double start = nowMs();
        const double end = start + seconds * 1000;
        double nextSend = start;
        double nextSample = start + 1000;  // after every view has been heard from
        double nextPing = start;
        const std::string filler(60, 'x');
        while (nowMs() < end) {
            const double now = nowMs();
            if (now >= nextSend) {
                for (auto& s : senders) {
                    ViewRecordsRequest r;
                    const int views = s == senders.front() ? 5 : 1;  // the master and four bots
                    for (int v = 1; v <= views; ++v)
                        r.records.push_back(ViewRecord{s->actor * 1000 + v, {Value(now), Value(filler)}});
                    sent += r.records.size();
                    s->transport->send(r);
                }
                nextSend += 100;
            }
            if (now >= nextPing) {
                for (auto& s : senders)
                    s->transport->send(PingRequest{now});
                receiver.transport->send(PingRequest{now});
                nextPing += 2000;
            }
            for (auto& s : senders)
                s->poll(false);
            for (const ServerMessage& m : receiver.poll(false)) {
                const auto* records = std::get_if<ViewRecordsMessage>(&m);
                if (!records) continue;
                const double at = nowMs();
                for (const ViewRecord& r : records->records) {
                    const double sentAt = *r.values.at(0).as<double>();
                    delays.push_back(at - sentAt);
                    double& held = newest[r.viewId];
                    held = std::max(held, sentAt);
                }
            }
            if (now >= nextSample) {
                for (const auto& [view, sentAt] : newest)
                    ages.push_back(now - sentAt);
                nextSample += 10;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        state.counters["age_p50"] = percentile(ages, 0.50);
        state.counters["age_p95"] = percentile(ages, 0.95);
        state.counters["age_p99"] = percentile(ages, 0.99);
        state.counters["delay_p50"] = percentile(delays, 0.50);
        state.counters["delay_p95"] = percentile(delays, 0.95);
        state.counters["delay_p99"] = percentile(delays, 0.99);
        state.counters["sent"] = static_cast<double>(sent);
        state.counters["received"] = static_cast<double>(delays.size());
        state.counters["views"] = static_cast<double>(newest.size());
        server.stop();
    }
}
BENCHMARK(DelayUnderLoss)
    ->ArgNames({"carrier", "lossPercent", "linkKBps", "backedUpKB"})
    ->ArgsProduct({{0, 1, 2}, {0, 1, 2, 5}, {0}, {8}})
    // A link slower than the room's stream (about 9 kB/s with framing): only WebSocket has one. The
    // server's threshold bounds how far behind a member on it falls.
    ->ArgsProduct({{1, 2}, {0, 2}, {8}, {8}})
    ->ArgsProduct({{1}, {0, 2}, {8}, {2}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
