// The room server process on loopback, measured from outside:
//   RelayLatency      the round trip of an event that the server relays back to its sender, against a
//                     bare ENet echo in the same run; the difference is what the server adds. With
//                     webSocketOn:1 the server also listens for WebSocket (its loop then waits on both).
//   RelayLatencyOverWebSocket  the same round trip for a member over WebSocket.
//   ServerCpuPerMember synthetic members in rooms of 8 at the game's rates (a fighter record every
//                     100 ms each, the master's two bots too, a ping every 2 s, a numbered event every
//                     500 ms);
//                     the server's own CPU time from /proc gives the cost per member and how many
//                     members one core carries.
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

#include <algorithm>
#include <atomic>
#include <fstream>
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

    Swarm(uint16_t port, int members) : _members(static_cast<std::size_t>(members)) {
        _host = enet_host_create(nullptr, static_cast<std::size_t>(members), enet::kChannelCount, 0, 0);
        _address = loopback(port);
    }
    ~Swarm() { enet_host_destroy(_host); }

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
                m.peer = enet_host_connect(_host, &_address, enet::kChannelCount,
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
                       encodeRequest(CreateRoomRequest{"room" + std::to_string(i / kRoomSize)}),
                       Delivery::reliable);
        }
        const std::size_t creators = (_members.size() + kRoomSize - 1) / kRoomSize;
        if (!until([&] { return _joined == creators; })) return false;
        for (std::size_t i = 0; i < _members.size(); ++i) {
            if (i % kRoomSize != 0)
                sendOn(_members[i].peer,
                       encodeRequest(JoinRoomRequest{"room" + std::to_string(i / kRoomSize)}),
                       Delivery::reliable);
        }
        return until([&] { return _joined == _members.size(); });
    }

    /// Plays for `seconds`.
    void play(double seconds) {
        const auto endAt = Clock::now() + std::chrono::duration<double>(seconds);
        const auto start = Clock::now();
        for (std::size_t i = 0; i < _members.size(); ++i) {
            // Spread over the period, as real members are.
            _members[i].nextRecordAt = start + std::chrono::microseconds(97 * i % 100000);
            _members[i].nextPingAt = start + std::chrono::microseconds(1931 * i % 2000000);
            _members[i].nextEventAt = start + std::chrono::microseconds(4999 * i % 500000);
        }
        while (Clock::now() < endAt)
            turn(true);
    }

    uint64_t received() const { return _received; }
    uint64_t sent() const { return _sent; }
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

    void numbered(Member& to, std::span<const uint8_t> bytes) {
        auto message = decodeServerMessage(bytes);
        if (!message) return;
        auto* event = std::get_if<EventMessage>(&message.value());
        const ValueArray* fields = event && event->code == 1 ? event->content.as<ValueArray>() : nullptr;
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
                    m.nextRecordAt += 100ms;
                    sendOn(m.peer, records(m), Delivery::unreliableSequenced);
                    ++_sent;
                }
                if (now >= m.nextPingAt) {
                    m.nextPingAt += 2s;
                    sendOn(m.peer, encodeRequest(PingRequest{1}), Delivery::reliable);
                    ++_sent;
                }
                if (now >= m.nextEventAt) {
                    // A reliable event to the others, numbered and stamped, so loss, order and delay show.
                    m.nextEventAt += 500ms;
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
        while (enet_host_service(_host, &e, events == 0 && !playing ? 1 : 0) > 0) {
            ++events;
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
                } else if (e.channelID == 0) {
                    numbered(*m, {e.packet->data, e.packet->dataLength});
                }
                enet_packet_destroy(e.packet);
            }
        }
        enet_host_flush(_host);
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

    ENetHost* _host = nullptr;
    ENetAddress _address{};
    std::vector<Member> _members;
    std::size_t _connected = 0;
    std::size_t _joined = 0;
    uint64_t _received = 0;
    uint64_t _sent = 0;
    Clock::time_point _epoch = Clock::now();
    uint64_t _numberedSent = 0;
    uint64_t _numberedReceived = 0;
    uint64_t _outOfTurn = 0;
    std::vector<double> _delaysUs;
};

void ServerCpuPerMember(benchmark::State& state) {
    auto library = enet::acquireLibrary();
    const int members = static_cast<int>(state.range(0));
    // 0: the default config (4000 connections, so 4016 peer slots walked every turn); 1: a server sized
    // for this many members.
    const bool sized = state.range(1) != 0;
    const double seconds = 5;
    const std::string config =
        fmt::format(R"({{"maxConnections": {}, "connectionsPerAddress": {}, "log": {{"level": "warning", )"
                    R"("statsIntervalSeconds": 0}}, "timeoutMs": 30000}})",
                    sized ? members : 4000, members);
    for (auto _ : state) {
        zt::test::ServerProcess server({.config = config});
        if (!server.ok()) return state.SkipWithError(server.error().c_str());
        Swarm swarm(server.port(), members);
        if (!swarm.enter(60s)) return state.SkipWithError("the members did not all get into their rooms");
        swarm.play(1);  // settle
        const CpuTimes cpu0 = cpuTimes(server.pid());
        const uint64_t received0 = swarm.received(), sent0 = swarm.sent();
        const auto t0 = Clock::now();
        swarm.play(seconds);
        const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
        const CpuTimes cpu1 = cpuTimes(server.pid());
        const double cpu = cpu1.total() - cpu0.total();
        // Loopback traffic is delivered inside the sender's system calls: much of "system" is the
        // kernel handing datagrams to the clients.
        state.counters["server_user_pct"] = 100 * (cpu1.user - cpu0.user) / wall;
        state.counters["server_system_pct"] = 100 * (cpu1.system - cpu0.system) / wall;
        const double perMember = cpu / wall / members;  // core-seconds per second per member
        state.counters["server_core_pct"] = 100 * cpu / wall;
        state.counters["cpu_us_per_member_s"] = perMember * 1e6;
        state.counters["members_per_core"] = perMember > 0 ? 1 / perMember : 0;
        state.counters["msgs_in_per_s"] = static_cast<double>(swarm.sent() - sent0) / wall;
        state.counters["deliveries_per_s"] = static_cast<double>(swarm.received() - received0) / wall;
        const std::string log = server.log();
        state.counters["server_log_lines"] = static_cast<double>(std::count(log.begin(), log.end(), '\n'));
        server.stop();
    }
}
BENCHMARK(ServerCpuPerMember)
    ->ArgNames({"members", "sized"})
    ->Args({64, 0})
    ->Args({512, 0})
    ->Args({512, 1})
    ->Args({2000, 1})
    ->Args({4000, 0})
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
