// The room server process on loopback, measured from outside:
//   RelayLatency      the round trip of an event that the server relays back to its sender, against a
//                     bare ENet echo in the same run; the difference is what the server adds. With
//                     webSocketOn:1 the server also listens for WebSocket (its loop then waits on both).
//   RelayLatencyOverWebSocket  the same round trip for a member over WebSocket.
//   ServerCpuPerMember synthetic members in rooms of 8 at the game's rates (a fighter record every
//                     100 ms each, the master's two bots too, a ping every 2 s, a numbered event every
//                     500 ms);
//                     the server's own CPU time from /proc gives the cost per member and how many
//                     members one core carries. The same members then play against the bare ENet relay
//                     (zintar-bare-relay) in the same run: the ratio is what the server's own shape of
//                     traffic gains over relaying each message as it comes. Every run checks that every
//                     event arrived and counts the records that did, and the bytes a member receives.
//   Saturation        members sending records and events far faster than the game does, to the server
//                     and then the bare relay: messages handled and delivered a second at full load.
//   LoadRun           the same members with their events numbered: events lost, out of turn, relay
//                     delay (median, 99th percentile), server CPU and peak memory.
// Only 127.0.0.1 is ever a target, every run is bounded in time, and the server stops with it.
#include "platform/sockets/EnetLibrary.h"
#include "platform/wire/Protocol.h"
#include "support/RawWebSocket.h"
#include "support/ServerProcess.h"

#include <benchmark/benchmark.h>
#include <enet/enet.h>
#include <fmt/format.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <optional>
#include <span>
#include <thread>
#include <unordered_map>

using namespace zt::net;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

// The probe sends thousands of events a second, far above a member's quota: lifted for it.
const char* kQuietServer = R"({"log": {"level": "warning", "statsIntervalSeconds": 0}, "timeoutMs": 30000,
    "limits": {"messagesPerSecond": 100000, "messageBurst": 100000}})";

ENetAddress loopback(uint16_t port) {
    ENetAddress a{};
    enet_address_set_host_ip(&a, "127.0.0.1");
    a.port = port;
    return a;
}

void sendOn(ENetPeer* peer, const Bytes& bytes, Delivery delivery) {
    ENetPacket* p = enet_packet_create(bytes.data(), bytes.size(), enet::packetFlagsOf(delivery));
    enet_peer_send(peer, enet::channelOf(delivery), p);
}

/// A bare ENet host that sends every packet straight back: the floor of any relay.
class EchoHost {
  public:
    EchoHost() {
        ENetAddress a = loopback(0);
        _host = enet_host_create(&a, 4, enet::kChannelCount, 0, 0);
        _port = _host->address.port;
        _thread = std::thread([this] {
            ENetEvent e;
            while (!_stop) {
                if (enet_host_service(_host, &e, 20) <= 0) continue;
                do {
                    if (e.type == ENET_EVENT_TYPE_RECEIVE) enet_peer_send(e.peer, e.channelID, e.packet);
                } while (enet_host_check_events(_host, &e) > 0);
                enet_host_flush(_host);
            }
        });
    }
    ~EchoHost() {
        _stop = true;
        _thread.join();
        enet_host_destroy(_host);
    }
    uint16_t port() const { return _port; }

  private:
    ENetHost* _host = nullptr;
    uint16_t _port = 0;
    std::atomic<bool> _stop{false};
    std::thread _thread;
};

/// One client connection driven by hand, spinning on its socket as a latency probe must.
class Probe {
  public:
    explicit Probe(uint16_t port) {
        _host = enet_host_create(nullptr, 1, enet::kChannelCount, 0, 0);
        ENetAddress a = loopback(port);
        _peer = enet_host_connect(_host, &a, enet::kChannelCount, static_cast<uint32_t>(kProtocolVersion));
        ENetEvent e;
        if (enet_host_service(_host, &e, 3000) <= 0 || e.type != ENET_EVENT_TYPE_CONNECT) _peer = nullptr;
    }
    ~Probe() { enet_host_destroy(_host); }
    bool ok() const { return _peer != nullptr; }

    void send(const Bytes& bytes) {
        sendOn(_peer, bytes, Delivery::reliable);
        enet_host_flush(_host);
    }
    /// The next message within `limit`, decoded when it is the server's; empty bytes on time-out.
    Bytes receive(std::chrono::milliseconds limit = 2s) {
        const auto giveUpAt = Clock::now() + limit;
        ENetEvent e;
        while (Clock::now() < giveUpAt) {
            if (enet_host_service(_host, &e, 0) > 0 && e.type == ENET_EVENT_TYPE_RECEIVE) {
                Bytes bytes(e.packet->data, e.packet->data + e.packet->dataLength);
                enet_packet_destroy(e.packet);
                return bytes;
            }
        }
        return {};
    }
    /// Waits for a server message of type M.
    template <typename M>
    bool await(std::chrono::milliseconds limit = 3s) {
        const auto giveUpAt = Clock::now() + limit;
        while (Clock::now() < giveUpAt) {
            auto m = decodeServerMessage(receive(limit));
            if (m && std::holds_alternative<M>(m.value())) return true;
        }
        return false;
    }

  private:
    ENetHost* _host = nullptr;
    ENetPeer* _peer = nullptr;
};

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

void RelayLatency(benchmark::State& state) {
    auto library = enet::acquireLibrary();
    zt::test::ServerProcess server(
        {.config = kQuietServer, .args = {"--ws-port", state.range(0) ? "0" : "-1"}});
    if (!server.ok()) return state.SkipWithError(server.error().c_str());
    EchoHost echo;
    Probe toServer(server.port()), toEcho(echo.port());
    if (!toServer.ok() || !toEcho.ok()) return state.SkipWithError("no connection");
    toServer.send(encodeRequest(HelloRequest{kProtocolVersion, "zintar", "bench", "probe"}));
    toServer.await<WelcomeMessage>();
    toServer.send(encodeRequest(CreateRoomRequest{}));
    if (!toServer.await<JoinedMessage>()) return state.SkipWithError("no room");

    // A kill line as the match sends it, to every member and so back to its sender.
    const Bytes event = encodeRequest(RaiseEventRequest{104, Value(ValueArray{Value(3), Value(1002)}),
                                                        Receivers::all, EventCaching::doNotCache});
    std::vector<double> raw, ours;
    for (auto _ : state) {
        auto t0 = Clock::now();
        toEcho.send(event);
        if (toEcho.receive().empty()) return state.SkipWithError("echo lost");
        auto t1 = Clock::now();
        toServer.send(event);
        if (!toServer.await<EventMessage>()) return state.SkipWithError("relay lost");
        auto t2 = Clock::now();
        raw.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        ours.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
    }
    const double rawMedian = median(raw), oursMedian = median(ours);
    state.counters["echo_median_us"] = rawMedian;
    state.counters["relay_median_us"] = oursMedian;
    state.counters["added_by_server_us"] = oursMedian - rawMedian;
}
BENCHMARK(RelayLatency)
    ->ArgNames({"webSocketOn"})
    ->Arg(0)
    ->Arg(1)
    ->Iterations(3000)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

void RelayLatencyOverWebSocket(benchmark::State& state) {
    zt::test::ServerProcess server({.config = kQuietServer});
    if (!server.ok()) return state.SkipWithError(server.error().c_str());
    zt::test::RawWebSocket ws(server.wsPort(), "/zintar/" + std::to_string(kProtocolVersion));
    if (!ws.ok()) return state.SkipWithError(ws.error().c_str());
    ws.send(HelloRequest{kProtocolVersion, "zintar", "bench", "probe"});
    ws.waitFor<WelcomeMessage>();
    ws.send(CreateRoomRequest{});
    if (!ws.waitFor<JoinedMessage>()) return state.SkipWithError("no room");
    const RaiseEventRequest event{104, Value(ValueArray{Value(3), Value(1002)}), Receivers::all,
                                  EventCaching::doNotCache};
    std::vector<double> relay;
    for (auto _ : state) {
        auto t0 = Clock::now();
        ws.send(event);
        if (!ws.waitFor<EventMessage>()) return state.SkipWithError("relay lost");
        relay.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    state.counters["relay_median_us"] = median(relay);
}
BENCHMARK(RelayLatencyOverWebSocket)->Iterations(3000)->UseRealTime()->Unit(benchmark::kMicrosecond);

/// The bare relay (BareRelay.cpp) as a child process on a free loopback port, like ServerProcess.
class BareRelayProcess {
  public:
    explicit BareRelayProcess(std::size_t slots) {
        int out[2];
        if (pipe2(out, O_CLOEXEC) != 0) return;
        const bool started =
            _process.start({.argv = {ZINTAR_BARE_RELAY_PATH, "--port", "0", "--slots",
                                     std::to_string(std::clamp<std::size_t>(slots, 1, 4095))},
                            .stdoutFd = out[1]});
        close(out[1]);
        std::string text;
        const auto giveUpAt = Clock::now() + 5s;
        while (started && _port == 0 && Clock::now() < giveUpAt) {
            pollfd p{out[0], POLLIN, 0};
            if (poll(&p, 1, 50) <= 0) continue;
            char buffer[128];
            const ssize_t n = read(out[0], buffer, sizeof buffer);
            if (n <= 0) break;
            text.append(buffer, static_cast<std::size_t>(n));
            if (const auto at = text.find("port=");
                at != std::string::npos && text.find('\n', at) != std::string::npos)
                _port = static_cast<uint16_t>(std::stoul(text.substr(at + 5)));
        }
        close(out[0]);
    }
    ~BareRelayProcess() { stop(); }
    bool ok() const { return _port != 0; }
    uint16_t port() const { return _port; }
    pid_t pid() const { return _process.pid(); }
    void stop() {
        if (_process.running() && !_process.signalAndWait(SIGTERM, 3s)) _process.kill();
    }

  private:
    zt::test::ChildProcess _process;
    uint16_t _port = 0;
};

/// User and system CPU seconds of a process so far.
struct CpuTimes {
    double user = 0, system = 0;
    double total() const { return user + system; }
};
CpuTimes cpuTimes(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    if (close == std::string::npos) return {};
    std::istringstream fields(text.substr(close + 2));
    std::string skip;
    for (int i = 0; i < 11; ++i)
        fields >> skip;  // state .. cmajflt
    double utime = 0, stime = 0;
    fields >> utime >> stime;
    const auto tick = static_cast<double>(sysconf(_SC_CLK_TCK));
    return {utime / tick, stime / tick};
}

/// Many members on one client host, each its own connection, playing at the game's rates.
class Swarm {
  public:
    static constexpr int kRoomSize = 8;

    /// `rooms`: what its room names start with, so that several swarms on one server never meet.
    Swarm(uint16_t port, int members, std::string rooms = "room")
        : _members(static_cast<std::size_t>(members)), _rooms(std::move(rooms)) {
        // Each real member has a socket of its own; here a few dozen share one, so that a server with
        // several UDP hosts on its port sees them spread over its hosts as it would real ones, and a
        // tick's burst of datagrams for them all does not overflow the socket.
        for (int first = 0; first < members; first += kPerSocket) {
            _hosts.push_back(enet_host_create(nullptr,
                                              static_cast<std::size_t>(std::min(kPerSocket, members - first)),
                                              enet::kChannelCount, 0, 0));
            enet_socket_set_option(_hosts.back()->socket, ENET_SOCKOPT_RCVBUF, 1 << 20);
        }
        _address = loopback(port);
    }
    ~Swarm() {
        for (ENetHost* host : _hosts)
            enet_host_destroy(host);
    }

    /// Connects everyone and fills the rooms: creators first, then the rest by name.
    bool enter(std::chrono::milliseconds limit) {
        const auto giveUpAt = Clock::now() + limit;
        auto until = [&](auto done) {
            while (!done()) {
                if (Clock::now() > giveUpAt) return false;
                turn(false);
            }
            return true;
        };
        // Every synthetic member comes from 127.0.0.1: the config lifts the per-address limit for them.
        // In waves: a burst of thousands of connection requests overflows the server's socket buffer.
        constexpr std::size_t kWave = 200;
        for (std::size_t first = 0; first < _members.size(); first += kWave) {
            const std::size_t last = std::min(first + kWave, _members.size());
            for (std::size_t i = first; i < last; ++i) {
                Member& m = _members[i];
                m.peer = enet_host_connect(_hosts[i / kPerSocket], &_address, enet::kChannelCount,
                                           static_cast<uint32_t>(kProtocolVersion));
                m.peer->data = &m;
            }
            if (!until([&] { return _connected == last; })) return false;
        }
        for (std::size_t i = 0; i < _members.size(); ++i) {
            sendOn(_members[i].peer, encodeRequest(HelloRequest{kProtocolVersion, "zintar", "bench", "m"}),
                   Delivery::reliable);
            if (i % kRoomSize == 0)
                sendOn(_members[i].peer,
                       encodeRequest(CreateRoomRequest{_rooms + std::to_string(i / kRoomSize)}),
                       Delivery::reliable);
        }
        const std::size_t creators = (_members.size() + kRoomSize - 1) / kRoomSize;
        if (!until([&] { return _joined == creators; })) return false;
        for (std::size_t i = 0; i < _members.size(); ++i) {
            if (i % kRoomSize != 0)
                sendOn(_members[i].peer,
                       encodeRequest(JoinRoomRequest{_rooms + std::to_string(i / kRoomSize)}),
                       Delivery::reliable);
        }
        return until([&] { return _joined == _members.size(); });
    }

    /// Members' sending periods: the game's by default, far faster for a saturation run.
    struct Rates {
        std::chrono::microseconds record = 100ms, event = 500ms, ping = 2s;
    };
    void rates(Rates rates) { _rates = rates; }

    /// Plays for `seconds`.
    void play(double seconds) {
        const auto endAt = Clock::now() + std::chrono::duration<double>(seconds);
        const auto start = Clock::now();
        for (std::size_t i = 0; i < _members.size(); ++i) {
            // Spread over the period, as real members are.
            const auto spread = [i](std::chrono::microseconds period) {
                return std::chrono::microseconds(static_cast<int64_t>(9973 * i) %
                                                 std::max<int64_t>(period.count(), 1));
            };
            _members[i].nextRecordAt = start + spread(_rates.record);
            _members[i].nextPingAt = start + spread(_rates.ping);
            _members[i].nextEventAt = start + spread(_rates.event);
        }
        while (Clock::now() < endAt)
            turn(true);
    }

    uint64_t received() const { return _received; }
    uint64_t sent() const { return _sent; }
    /// Record messages sent, and record deliveries that arrived (each record goes to the seven others).
    uint64_t recordsSent() const { return _recordsSent; }
    uint64_t recordsReceived() const { return _recordsReceived; }
    /// Every byte the members' host has received, ENet's headers included.
    uint64_t bytesReceived() const {
        uint64_t bytes = 0;
        for (const ENetHost* host : _hosts)
            bytes += host->totalReceivedData;
        return bytes;
    }
    /// Numbered events sent, delivered, and delivered out of turn (a gap or a repeat).
    uint64_t numberedSent() const { return _numberedSent; }
    uint64_t numberedReceived() const { return _numberedReceived; }
    uint64_t outOfTurn() const { return _outOfTurn; }
    /// The relay delays seen so far, in microseconds, emptied.
    std::vector<double> takeDelays() { return std::exchange(_delaysUs, {}); }
    /// Keeps receiving without sending for `seconds`, so that everything sent can arrive.
    void drain(double seconds) {
        const auto endAt = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < endAt)
            turn(false);
    }

  private:
    struct Member {
        ENetPeer* peer = nullptr;
        int32_t actor = 0;
        bool master = false;
        Clock::time_point nextRecordAt, nextPingAt, nextEventAt;
        int32_t nextSeq = 0;
        std::unordered_map<int32_t, int32_t> expected;  ///< next number from each sender
    };

    /// The fields of a numbered event: the server's EventMessage, or the bare relay's copy of the
    /// sender's request.
    static std::optional<Value> numberedFields(std::span<const uint8_t> bytes) {
        if (auto message = decodeServerMessage(bytes)) {
            auto* event = std::get_if<EventMessage>(&message.value());
            if (event && event->code == 1) return event->content;
        } else if (auto request = decodeRequest(bytes)) {
            auto* event = std::get_if<RaiseEventRequest>(&request.value());
            if (event && event->code == 1) return event->content;
        }
        return std::nullopt;
    }

    void numbered(Member& to, std::span<const uint8_t> bytes) {
        const std::optional<Value> content = numberedFields(bytes);
        const ValueArray* fields = content ? content->as<ValueArray>() : nullptr;
        if (!fields || fields->size() != 3) return;
        const int32_t from = *(*fields)[0].as<int32_t>();
        const int32_t seq = *(*fields)[1].as<int32_t>();
        const double sentUs = *(*fields)[2].as<double>();
        int32_t& next = to.expected[from];
        if (seq != next) ++_outOfTurn;
        next = seq + 1;
        ++_numberedReceived;
        const double nowUs = static_cast<double>(
            std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - _epoch).count());
        _delaysUs.push_back(nowUs - sentUs);
    }

    void turn(bool playing) {
        if (playing) {
            const auto now = Clock::now();
            for (Member& m : _members) {
                if (now >= m.nextRecordAt) {
                    m.nextRecordAt += _rates.record;
                    sendOn(m.peer, records(m), Delivery::unreliableSequenced);
                    ++_sent;
                    ++_recordsSent;
                }
                if (now >= m.nextPingAt) {
                    m.nextPingAt += _rates.ping;
                    sendOn(m.peer, encodeRequest(PingRequest{1}), Delivery::reliable);
                    ++_sent;
                }
                if (now >= m.nextEventAt) {
                    // A reliable event to the others, numbered and stamped, so loss, order and delay show.
                    m.nextEventAt += _rates.event;
                    const auto sentUs =
                        std::chrono::duration_cast<std::chrono::microseconds>(now - _epoch).count();
                    sendOn(m.peer,
                           encodeRequest(RaiseEventRequest{
                               1,
                               Value(ValueArray{Value(static_cast<int32_t>(&m - _members.data())),
                                                Value(m.nextSeq++), Value(static_cast<double>(sentUs))}),
                               Receivers::others, EventCaching::doNotCache}),
                           Delivery::reliable);
                    ++_sent;
                    ++_numberedSent;
                }
            }
        }
        ENetEvent e;
        int events = 0;
        for (ENetHost* host : _hosts) {
            while (enet_host_service(host, &e, 0) > 0) {
                ++events;
                handle(e);
            }
            enet_host_flush(host);
        }
        if (events == 0 && !playing) std::this_thread::sleep_for(1ms);
    }

    void handle(ENetEvent& e) {
        auto* m = static_cast<Member*>(e.peer->data);
        if (e.type == ENET_EVENT_TYPE_CONNECT) {
            ++_connected;
        } else if (e.type == ENET_EVENT_TYPE_RECEIVE) {
            ++_received;
            if (m->actor == 0) {
                auto message = decodeServerMessage({e.packet->data, e.packet->dataLength});
                if (message) {
                    if (auto* joined = std::get_if<JoinedMessage>(&message.value())) {
                        m->actor = joined->localActor;
                        m->master = joined->localActor == joined->masterActor;
                        ++_joined;
                    }
                }
            } else if (e.channelID == enet::channelOf(Delivery::reliable)) {
                numbered(*m, {e.packet->data, e.packet->dataLength});
            } else {
                ++_recordsReceived;
            }
            enet_packet_destroy(e.packet);
        }
    }

    /// A member's record message: its fighter, and for the master its room's two bots.
    Bytes records(const Member& m) const {
        auto fighter = [](int32_t viewId) {
            return ViewRecord{
                viewId, ValueArray{Value(0.25f), Value(1.0f), Value(-12.5f), Value(true), Value(false),
                                   Value(87), Value(false), Value(false), Value(1234567), Value(891011)}};
        };
        ViewRecordsRequest request;
        request.records.push_back(fighter(m.actor * kViewIdsPerActor + 1));
        if (m.master) {
            request.records.push_back(fighter(m.actor * kViewIdsPerActor + 2));
            request.records.push_back(fighter(m.actor * kViewIdsPerActor + 3));
        }
        return encodeRequest(request);
    }

    static constexpr int kPerSocket = 10;
    std::vector<ENetHost*> _hosts;
    ENetAddress _address{};
    std::vector<Member> _members;
    std::string _rooms;
    std::size_t _connected = 0;
    std::size_t _joined = 0;
    uint64_t _received = 0;
    uint64_t _sent = 0;
    uint64_t _recordsSent = 0;
    uint64_t _recordsReceived = 0;
    Rates _rates;
    Clock::time_point _epoch = Clock::now();
    uint64_t _numberedSent = 0;
    uint64_t _numberedReceived = 0;
    uint64_t _outOfTurn = 0;
    std::vector<double> _delaysUs;
};

/// What one relay (the server or the bare one) did under a swarm.
struct RelayFigures {
    double corePct = 0, userPct = 0, systemPct = 0;
    double membersPerCore = 0;
    double messagesInPerSecond = 0, deliveriesPerSecond = 0;
    double eventsLost = 0, recordsArrivedPct = 0;
    double bytesDownPerMemberSecond = 0;
    bool ok = false;
};

/// Runs `step` on every swarm at once, each on a thread of its own; whether it held for all.
template <typename Step>
bool together(std::vector<std::unique_ptr<Swarm>>& swarms, Step step) {
    std::vector<char> ok(swarms.size(), 0);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < swarms.size(); ++i)
        threads.emplace_back([&, i] { ok[i] = step(*swarms[i]) ? 1 : 0; });
    for (std::thread& t : threads)
        t.join();
    return std::all_of(ok.begin(), ok.end(), [](char held) { return held != 0; });
}

/// Fills rooms of eight on the relay at `port`, plays for a second to settle, then measures `seconds`
/// of play and lets everything sent arrive. Every 2,000 members have a driver thread and a socket of
/// their own, so that the driver keeps the game's rates even for more members than one core carries.
RelayFigures measureRelay(uint16_t port, pid_t pid, int members, double seconds, Swarm::Rates rates = {}) {
    RelayFigures f;
    constexpr int kPerDriver = 2000;
    std::vector<std::unique_ptr<Swarm>> swarms;
    for (int first = 0, d = 0; first < members; first += kPerDriver, ++d) {
        swarms.push_back(
            std::make_unique<Swarm>(port, std::min(kPerDriver, members - first), fmt::format("d{}room", d)));
        swarms.back()->rates(rates);
    }
    struct Totals {
        uint64_t received = 0, sent = 0, bytes = 0, events = 0, eventsIn = 0, records = 0, recordsIn = 0;
    };
    const auto totals = [&] {
        Totals t;
        for (const auto& s : swarms) {
            t.received += s->received();
            t.sent += s->sent();
            t.bytes += s->bytesReceived();
            t.events += s->numberedSent();
            t.eventsIn += s->numberedReceived();
            t.records += s->recordsSent();
            t.recordsIn += s->recordsReceived();
        }
        return t;
    };
    if (!together(swarms, [](Swarm& s) { return s.enter(90s); })) return f;
    together(swarms, [](Swarm& s) { return s.play(1), true; });
    const CpuTimes cpu0 = cpuTimes(pid);
    const Totals t0 = totals();
    const auto start = Clock::now();
    together(swarms, [seconds](Swarm& s) { return s.play(seconds), true; });
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const CpuTimes cpu1 = cpuTimes(pid);
    const Totals t1 = totals();
    together(swarms, [](Swarm& s) { return s.drain(1), true; });
    const Totals t2 = totals();
    const double cpu = cpu1.total() - cpu0.total();
    // Loopback traffic is delivered inside the sender's system calls: much of "system" is the kernel
    // handing datagrams to the clients.
    f.userPct = 100 * (cpu1.user - cpu0.user) / wall;
    f.systemPct = 100 * (cpu1.system - cpu0.system) / wall;
    f.corePct = 100 * cpu / wall;
    const double perMember = cpu / wall / members;  // core-seconds per second per member
    f.membersPerCore = perMember > 0 ? 1 / perMember : 0;
    f.messagesInPerSecond = static_cast<double>(t1.sent - t0.sent) / wall;
    f.deliveriesPerSecond = static_cast<double>(t1.received - t0.received) / wall;
    f.bytesDownPerMemberSecond = static_cast<double>(t1.bytes - t0.bytes) / wall / members;
    // Every numbered event since the start reaches the seven others: the drain has let them arrive.
    const double others = Swarm::kRoomSize - 1;
    f.eventsLost = static_cast<double>(t2.events) * others - static_cast<double>(t2.eventsIn);
    // Records of the measured time: those sent in it against those that arrived in it (a few of the
    // settling second arrive at its start, a few of its own end after it).
    const double recordsExpected = static_cast<double>(t1.records - t0.records) * others;
    f.recordsArrivedPct =
        recordsExpected > 0 ? 100 * static_cast<double>(t1.recordsIn - t0.recordsIn) / recordsExpected : 0;
    f.ok = true;
    return f;
}

void report(benchmark::State& state, const std::string& prefix, const RelayFigures& f) {
    state.counters[prefix + "core_pct"] = f.corePct;
    state.counters[prefix + "user_pct"] = f.userPct;
    state.counters[prefix + "system_pct"] = f.systemPct;
    state.counters[prefix + "members_per_core"] = f.membersPerCore;
    state.counters[prefix + "msgs_in_per_s"] = f.messagesInPerSecond;
    state.counters[prefix + "deliveries_per_s"] = f.deliveriesPerSecond;
    state.counters[prefix + "events_lost"] = f.eventsLost;
    state.counters[prefix + "records_arrived_pct"] = f.recordsArrivedPct;
    state.counters[prefix + "down_bytes_per_member_s"] = f.bytesDownPerMemberSecond;
}

std::string loadConfig(int maxConnections, int members, std::string_view extra = {}) {
    return fmt::format(R"({{"maxConnections": {}, "connectionsPerAddress": {}, "log": {{"level": "warning", )"
                       R"("statsIntervalSeconds": 0}}, "timeoutMs": 30000{}}})",
                       maxConnections, members, extra);
}

void ServerCpuPerMember(benchmark::State& state) {
    auto library = enet::acquireLibrary();
    const int members = static_cast<int>(state.range(0));
    // 0: the default config (4000 connections, so 4016 peer slots walked every turn); 1: a server sized
    // for this many members. The bare relay has as many slots as the server.
    const bool sized = state.range(1) != 0;
    // Several UDP hosts get the driver's sockets (a few members each) unevenly: room to spare.
    const int maxConnections = sized ? (state.range(3) > 1 ? members * 3 / 2 : members) : 4000;
    // The server's stream tick: 50 as shipped, 0 to pass each record on at once; its UDP hosts.
    const std::string tick =
        fmt::format(R"(, "streamTickMs": {}, "udpHosts": {})", state.range(2), state.range(3));
    const double seconds = 5;
    for (auto _ : state) {
        RelayFigures ours, bare;
        {
            zt::test::ServerProcess server({.config = loadConfig(maxConnections, members, tick)});
            if (!server.ok()) return state.SkipWithError(server.error().c_str());
            ours = measureRelay(server.port(), server.pid(), members, seconds);
            const std::string log = server.log();
            state.counters["server_log_lines"] =
                static_cast<double>(std::count(log.begin(), log.end(), '\n'));
        }
        // The bare relay is one ENet host: 4,095 members at most.
        if (maxConnections + 16 <= 4095) {
            BareRelayProcess relay(static_cast<std::size_t>(maxConnections) + 16);
            if (!relay.ok()) return state.SkipWithError("the bare relay did not start");
            bare = measureRelay(relay.port(), relay.pid(), members, seconds);
            if (!bare.ok)
                return state.SkipWithError("the members did not all get into the bare relay's rooms");
        }
        if (!ours.ok) return state.SkipWithError("the members did not all get into their rooms");
        report(state, "", ours);
        report(state, "bare_", bare);
        state.counters["cpu_us_per_member_s"] = ours.membersPerCore > 0 ? 1e6 / ours.membersPerCore : 0;
        state.counters["members_per_core_vs_bare"] =
            bare.membersPerCore > 0 ? ours.membersPerCore / bare.membersPerCore : 0;
    }
}
BENCHMARK(ServerCpuPerMember)
    ->ArgNames({"members", "sized", "tickMs", "udpHosts"})
    ->Args({64, 0, 50, 1})
    ->Args({512, 0, 50, 1})
    ->Args({512, 1, 50, 1})
    ->Args({2000, 1, 50, 1})
    ->Args({2000, 1, 0, 1})
    ->Args({2000, 1, 50, 4})
    ->Args({2000, 1, 50, 8})
    ->Args({4000, 0, 50, 1})
    ->Args({4000, 0, 0, 1})
    ->Args({4000, 1, 50, 2})
    ->Args({6000, 1, 50, 2})
    ->Args({8000, 1, 50, 4})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

/// Messages a second that the server and the bare relay handle at full load: every member sends a record
/// every 4 ms and an event every 40 ms (25 and 12.5 times the game's rates), with the quotas lifted.
void Saturation(benchmark::State& state) {
    auto library = enet::acquireLibrary();
    const int members = static_cast<int>(state.range(0));
    const Swarm::Rates rates{.record = 4ms, .event = 40ms, .ping = 2s};
    const std::string lifted = R"(, "limits": {"messagesPerSecond": 100000, "messageBurst": 100000, )"
                               R"("bytesPerSecond": 50000000, "byteBurst": 50000000})";
    for (auto _ : state) {
        RelayFigures ours, bare;
        {
            zt::test::ServerProcess server({.config = loadConfig(members, members, lifted)});
            if (!server.ok()) return state.SkipWithError(server.error().c_str());
            ours = measureRelay(server.port(), server.pid(), members, 5, rates);
        }
        {
            BareRelayProcess relay(static_cast<std::size_t>(members) + 16);
            if (!relay.ok()) return state.SkipWithError("the bare relay did not start");
            bare = measureRelay(relay.port(), relay.pid(), members, 5, rates);
        }
        if (!ours.ok || !bare.ok) return state.SkipWithError("the members did not all get into their rooms");
        report(state, "", ours);
        report(state, "bare_", bare);
        state.counters["msgs_in_vs_bare"] =
            bare.messagesInPerSecond > 0 ? ours.messagesInPerSecond / bare.messagesInPerSecond : 0;
        state.counters["deliveries_vs_bare"] =
            bare.deliveriesPerSecond > 0 ? ours.deliveriesPerSecond / bare.deliveriesPerSecond : 0;
    }
}
BENCHMARK(Saturation)
    ->ArgNames({"members"})
    ->Arg(256)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

long peakMemoryKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    while (status >> key)
        if (key == "VmHWM:") {
            long kb = 0;
            status >> kb;
            return kb;
        }
    return 0;
}

/// The load run: members in rooms of 8 at the game's rates for a while, each member's reliable events
/// numbered. Events lost (every event reaches the seven others), delivered out of turn, the relay
/// delay's median and 99th percentile, the server's CPU and its peak memory. The long run (1000 members,
/// ten minutes) is run by hand; a short one is in the CI.
void LoadRun(benchmark::State& state) {
    auto library = enet::acquireLibrary();
    const int members = static_cast<int>(state.range(0));
    const double seconds = static_cast<double>(state.range(1));
    const std::string config =
        fmt::format(R"({{"maxConnections": {}, "connectionsPerAddress": {}, "log": {{"level": "warning", )"
                    R"("statsIntervalSeconds": 0}}, "timeoutMs": 30000}})",
                    members, members);
    for (auto _ : state) {
        zt::test::ServerProcess server({.config = config});
        if (!server.ok()) return state.SkipWithError(server.error().c_str());
        Swarm swarm(server.port(), members);
        if (!swarm.enter(120s)) return state.SkipWithError("the members did not all get into their rooms");
        const CpuTimes cpu0 = cpuTimes(server.pid());
        const auto t0 = Clock::now();
        swarm.play(seconds);
        const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
        const CpuTimes cpu1 = cpuTimes(server.pid());
        swarm.drain(2);
        std::vector<double> delays = swarm.takeDelays();
        std::sort(delays.begin(), delays.end());
        const auto at = [&](double q) {
            return delays.empty()
                       ? 0.0
                       : delays[static_cast<std::size_t>(q * static_cast<double>(delays.size() - 1))];
        };
        const double expected = static_cast<double>(swarm.numberedSent()) * (Swarm::kRoomSize - 1);
        state.counters["events_sent"] = static_cast<double>(swarm.numberedSent());
        state.counters["events_lost"] = expected - static_cast<double>(swarm.numberedReceived());
        state.counters["events_out_of_turn"] = static_cast<double>(swarm.outOfTurn());
        state.counters["relay_p50_ms"] = at(0.5) / 1000;
        state.counters["relay_p99_ms"] = at(0.99) / 1000;
        state.counters["server_core_pct"] = 100 * (cpu1.total() - cpu0.total()) / wall;
        state.counters["server_peak_mb"] = static_cast<double>(peakMemoryKb(server.pid())) / 1024;
        server.stop();
    }
}
BENCHMARK(LoadRun)
    ->ArgNames({"members", "seconds"})
    ->Args({64, 5})
    ->Args({1000, 60})
    ->Args({1000, 600})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
