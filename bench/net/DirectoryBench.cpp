// The room directory, measured on loopback against processes this program starts and stops:
//   JoinLatency/alone        a connected member's random join on a single node (no Redis)
//   JoinLatency/here         the same through the directory, the room on the node asked
//   JoinLatency/elsewhere    through the directory, the room on another node: lookup, redirect,
//                            a new connection and the join there
//   JoinLatency/elsewhere-ws the same for a member over WebSocket, sent to the other node's
//                            WebSocket listener
//   DirectoryJoins/threads:N what one Redis serves for this workload: each join is a random claim and
//                            the hosting node's publication that hands the claim back (two scripts),
//                            from N nodes at once, each with its own connection
//   Burst/N/0, Burst/N/1     N members press Play at once at two nodes: with the older random join
//                            and creation, and with the one join-or-create request (rooms, alone)
//   Spread                   1000 members join at random through three nodes (room cores in process,
//                            the real Redis directory): rooms and members per node
//   FrozenRedis              a node's loop while its Redis hangs (SIGSTOP) for 10 s: the round trip of
//                            an event relayed back to its sender every 5 ms, against the same before the
//                            hang, while two members leave and press Play again all the time
// Median and p99 are reported as counters. Only 127.0.0.1 is a target; every run is bounded.
#include "platform/net/NetClient.h"
#include "platform/net/native/EnetTransport.h"
#include "platform/net/native/WebSocketTransport.h"
#include "platform/wire/HostPort.h"
#include "server/core/RoomCore.h"
#include "server/directory/DirectoryNode.h"
#include "server/directory/RedisDirectory.h"
#include "support/RedisProcess.h"
#include "support/ServerProcess.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <thread>

using namespace zt::net;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

const std::string kApp = std::string("zintar") + '\0' + "1";

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    const auto k =
        static_cast<std::ptrdiff_t>(std::min(v.size() - 1, static_cast<std::size_t>(p * double(v.size()))));
    std::nth_element(v.begin(), v.begin() + k, v.end());
    return v[static_cast<std::size_t>(k)];
}

/// A member that only joins: the lobby's flow without a game.
class Joiner final : public NetListener {
  public:
    explicit Joiner(uint16_t port, bool webSocket = false)
        : client(webSocket ? std::unique_ptr<NetTransport>(std::make_unique<WebSocketTransport>())
                           : std::make_unique<EnetTransport>()) {
        client.gameVersion("1");
        client.addListener(*this);
        NetSettings s;
        s.port = port;
        s.webSocket = webSocket;
        client.connect(s);
    }
    void onJoinRandomFailed(const std::string&) override {
        RoomOptions o;
        o.maxMembers = 8;
        client.createRoom({}, o);
    }
    template <typename F>
    bool spinUntil(F done, std::chrono::milliseconds limit = 3000ms) {
        const auto end = Clock::now() + limit;
        while (!done() && Clock::now() < end)
            client.service();
        return done();
    }
    NetClient client;
};

std::string poolConfig(uint16_t redisPort) {
    return R"({"log": {"level": "warning", "statsIntervalSeconds": 0}, "directory": {"redis": "127.0.0.1:)" +
           std::to_string(redisPort) + R"(", "heartbeatMs": 200, "expiryMs": 1000}})";
}

/// range(0): 0 alone, 1 through the directory with the room here, 2 with the room elsewhere, 3 the
/// same over WebSocket.
void JoinLatency(benchmark::State& state) {
    const int mode = static_cast<int>(state.range(0));
    std::optional<zt::test::RedisProcess> redis;
    std::vector<std::unique_ptr<zt::test::ServerProcess>> nodes;
    const std::string quiet = R"({"log": {"level": "warning", "statsIntervalSeconds": 0}})";
    if (mode == 0) {
        nodes.push_back(
            std::make_unique<zt::test::ServerProcess>(zt::test::ServerProcess::Options{.config = quiet}));
    } else {
        redis.emplace();
        for (int i = 0; i < 2; ++i)
            nodes.push_back(std::make_unique<zt::test::ServerProcess>(
                zt::test::ServerProcess::Options{.config = poolConfig(redis->port())}));
        std::this_thread::sleep_for(400ms);  // both listed
    }
    for (auto& n : nodes)
        if (!n->ok()) return state.SkipWithError(n->error().c_str());
    // One member holds the room open; the measured members join it and leave again.
    Joiner holder(nodes[0]->port());
    holder.spinUntil([&] { return holder.client.state() == ConnectionState::connectedToMaster; });
    holder.client.joinRandomRoom();
    if (!holder.spinUntil([&] { return holder.client.inRoom(); })) return state.SkipWithError("no room");
    std::this_thread::sleep_for(300ms);  // listed
    uint16_t front = nodes[0]->port();
    const bool webSocket = mode == 3;
    if (mode > 0) {
        const uint16_t host = parseHostPort(holder.client.nodeAddress())->port;
        const auto& other = host == nodes[0]->port() ? nodes[1] : nodes[0];
        front = mode == 1 ? host : webSocket ? other->wsPort() : other->port();
    }
    std::vector<double> ms;
    for (auto _ : state) {
        state.PauseTiming();
        auto m = std::make_unique<Joiner>(front, webSocket);
        m->spinUntil([&] { return m->client.state() == ConnectionState::connectedToMaster; });
        state.ResumeTiming();
        const auto t0 = Clock::now();
        m->client.joinRandomRoom();
        if (!m->spinUntil([&] { return m->client.inRoom(); })) return state.SkipWithError("join lost");
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        state.PauseTiming();
        m->client.disconnect();
        m.reset();
        holder.spinUntil([] { return false; }, 5ms);  // the leave reaches the host and the directory
        state.ResumeTiming();
    }
    state.counters["median_ms"] = percentile(ms, 0.5);
    state.counters["p99_ms"] = percentile(ms, 0.99);
}
BENCHMARK(JoinLatency)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Iterations(300)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

/// Rooms of three nodes as the directory lists them for the claims below: 120 rooms, all full but one
/// per node, large enough that the claims in flight never fill it.
void listRooms(RoomDirectory& dir, int nodes, int rooms) {
    for (int n = 0; n < nodes; ++n) {
        NodePublish p;
        p.node = "node" + std::to_string(n);
        p.address = "127.0.0.1:" + std::to_string(27015 + n);
        p.ttlMs = 600000;
        for (int r = 0; r < rooms / nodes; ++r)
            p.rooms.push_back(r == 0
                                  ? DirectoryRoom{kApp, p.node + "-open", 1, 255, true, true}  // never filled
                                  : DirectoryRoom{kApp, p.node + "-" + std::to_string(r), 8, 8, true, true});
        dir.publish(p, 0);
    }
}

zt::test::RedisProcess* sharedRedis = nullptr;

void DirectoryJoins(benchmark::State& state) {
    if (state.thread_index() == 0) {
        static zt::test::RedisProcess redis;
        sharedRedis = &redis;
        RedisDirectory setup(RedisDirectoryConfig{"127.0.0.1", redis.port(), "bench:", 250, 1000, 100});
        listRooms(setup, 3, 120);
    }
    // Threads start together after the first one's set-up (Google Benchmark's barrier).
    RedisDirectory dir(RedisDirectoryConfig{"127.0.0.1", sharedRedis->port(), "bench:", 250, 1000, 100});
    uint64_t n = 0;
    std::vector<double> us;
    for (auto _ : state) {
        const std::string ticket = "t" + std::to_string(state.thread_index()) + "/" + std::to_string(++n);
        const auto t0 = Clock::now();
        auto claim = dir.claimRandom(kApp, ticket, 10000, 0);
        const auto t1 = Clock::now();
        if (!claim || !claim.value()) return state.SkipWithError("no claim");
        // The member "arrives": its node hands the claim back in a partial publication.
        NodePublish arrival;
        arrival.node = claim.value()->node;
        arrival.address = claim.value()->address;
        arrival.full = false;
        arrival.ttlMs = 600000;
        arrival.released.push_back(SeatRelease{kApp, claim.value()->room, ticket});
        if (!dir.publish(arrival, 0)) return state.SkipWithError("publish failed");
        us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["lookups_per_s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["lookup_median_us"] = percentile(us, 0.5);
    state.counters["lookup_p99_us"] = percentile(us, 0.99);
}
BENCHMARK(DirectoryJoins)->Threads(1)->Threads(4)->Threads(8)->Iterations(5000)->UseRealTime();

/// range(0) members press Play at the same moment, half at each of two real nodes sharing a real Redis;
/// range(1): 0 the older two requests (a random join, then a creation when it fails), 1 the one
/// join-or-create request. Counted: rooms made, members alone in a room, and the time until all are in.
void Burst(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const bool oneRequest = state.range(1) == 1;
    zt::test::RedisProcess redis;
    std::vector<std::unique_ptr<zt::test::ServerProcess>> nodes;
    for (int i = 0; i < 2; ++i)
        nodes.push_back(std::make_unique<zt::test::ServerProcess>(
            zt::test::ServerProcess::Options{.config = poolConfig(redis.port())}));
    for (auto& n : nodes)
        if (!n->ok()) return state.SkipWithError(n->error().c_str());
    std::this_thread::sleep_for(400ms);  // both listed
    for (auto _ : state) {
        std::vector<std::unique_ptr<Joiner>> members;
        for (int i = 0; i < count; ++i)
            members.push_back(std::make_unique<Joiner>(nodes[static_cast<std::size_t>(i % 2)]->port()));
        const auto allConnected = [&] {
            return std::all_of(members.begin(), members.end(), [](auto& m) {
                m->client.service();
                return m->client.state() == ConnectionState::connectedToMaster;
            });
        };
        while (!allConnected()) {
        }
        const auto t0 = Clock::now();
        RoomOptions options;
        options.maxMembers = 8;
        for (auto& m : members) {
            if (oneRequest)
                m->client.joinOrCreateRoom(options);
            else
                m->client.joinRandomRoom();
        }
        const auto end = t0 + 10s;
        bool all = false;
        while (!all && Clock::now() < end) {
            all = true;
            for (auto& m : members) {
                m->client.service();
                all = all && m->client.inRoom();
            }
        }
        if (!all) return state.SkipWithError("not everyone got a room");
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        std::map<std::string, int> rooms;
        for (auto& m : members)
            ++rooms[m->client.room()->name];
        state.counters["rooms"] = double(rooms.size());
        state.counters["alone"] =
            double(std::count_if(rooms.begin(), rooms.end(), [](auto& r) { return r.second == 1; }));
        state.counters["all_in_ms"] = ms;
        for (auto& m : members)
            m->client.disconnect();
        members.clear();
        std::this_thread::sleep_for(1200ms);  // the rooms close and leave the directory
    }
}
BENCHMARK(Burst)->Args({30, 0})->Args({30, 1})->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

/// Three room cores with their directory nodes on one real Redis; members are peers fed by hand.
void Spread(benchmark::State& state) {
    zt::test::RedisProcess redis;
    for (auto _ : state) {
        constexpr int kNodes = 3;
        std::vector<std::unique_ptr<RedisDirectory>> dirs;
        std::vector<std::unique_ptr<DirectoryNode>> nodes;
        std::vector<std::unique_ptr<RoomCore>> cores;
        std::map<std::string, int> byAddress;
        for (int i = 0; i < kNodes; ++i) {
            dirs.push_back(std::make_unique<RedisDirectory>(
                RedisDirectoryConfig{"127.0.0.1", redis.port(),
                                     "spread" + std::to_string(state.iterations()) + ":", 250, 1000, 100}));
            const std::string address = "127.0.0.1:" + std::to_string(27015 + i);
            nodes.push_back(std::make_unique<DirectoryNode>(
                *dirs.back(), DirectoryNodeConfig{address, address, 1000, 3000, 10000, uint64_t(i + 1), {}}));
            RoomCoreConfig config;
            config.seed = 7 + i;
            config.placement = nodes.back().get();
            cores.push_back(std::make_unique<RoomCore>(config));
            byAddress[address] = i;
            nodes.back()->tick(0);
        }
        double now = 1;
        std::vector<int> hops;
        for (PeerId peer = 1; peer <= 1000; ++peer) {
            int at = static_cast<int>(peer % kNodes);  // front doors in turn
            Request request = JoinRandomRoomRequest{};
            bool arriving = true;
            for (int hop = 0; hop < 4; ++hop) {
                RoomCore& core = *cores[at];
                if (arriving) {
                    core.peerConnected(peer, now);
                    core.handle(peer, HelloRequest{kProtocolVersion, "zintar", "1", "m"}, now);
                    arriving = false;
                }
                core.handle(peer, request, now);
                std::optional<RedirectMessage> redirect;
                bool joined = false, failed = false;
                for (Outgoing& out : core.takeOutgoing()) {
                    if (auto* r = std::get_if<RedirectMessage>(&out.message)) redirect = *r;
                    if (std::holds_alternative<JoinedMessage>(out.message) &&
                        out.to == std::vector<PeerId>{peer})
                        joined = true;
                    if (std::holds_alternative<OperationFailedMessage>(out.message)) failed = true;
                }
                for (auto& node : nodes)
                    node->tick(now);
                if (joined) break;
                if (failed) {
                    request = CreateRoomRequest{{}, 8};
                    continue;
                }
                if (!redirect) break;
                core.peerDisconnected(peer, now);
                arriving = true;
                at = byAddress.at(redirect->address);
                if (redirect->operation == Operation::joinRoom)
                    request = JoinRoomRequest{redirect->room, redirect->ticket};
                else
                    request = CreateRoomRequest{{}, 8, true, true, {}, redirect->ticket};
            }
            now += 1;
        }
        for (int i = 0; i < kNodes; ++i) {
            std::size_t members = 0;
            for (const auto& room : cores[i]->rooms())
                members += room.actors.size();
            state.counters["rooms_node" + std::to_string(i)] = double(cores[i]->rooms().size());
            state.counters["members_node" + std::to_string(i)] = double(members);
        }
    }
}
BENCHMARK(Spread)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

/// A member that leaves its room and presses Play again 50 ms after each step is done, so that its
/// node asks the directory and publishes all the time.
class Churner final : public NetListener {
  public:
    explicit Churner(uint16_t port) : client(std::make_unique<EnetTransport>()) {
        client.gameVersion("1");
        client.addListener(*this);
        NetSettings s;
        s.port = port;
        s.timeoutMs = 30000;
        client.connect(s);
    }
    void onConnectedToMaster() override { later(); }
    void onJoinedRoom() override {
        ++joins;
        later();
    }
    void onLeftRoom() override { later(); }
    void onJoinOrCreateFailed(const std::string&) override { later(); }
    void service() {
        client.service();
        if (!_nextAt || Clock::now() < *_nextAt) return;
        _nextAt.reset();
        if (client.inRoom()) {
            client.leaveRoom();
            return;
        }
        RoomOptions o;
        o.maxMembers = 8;
        client.joinOrCreateRoom(o);
    }
    NetClient client;
    int joins = 0;

  private:
    void later() { _nextAt = Clock::now() + 50ms; }
    std::optional<Clock::time_point> _nextAt;
};

/// Round trips through the node, in milliseconds, of events sent every 5 ms whether or not the last
/// one is back: a loop that stops for a second holds two hundred of them, as it holds a match's.
struct RoundTrips final : public NetListener {
    explicit RoundTrips(NetClient& c) : client(c) { client.addListener(*this); }
    void onEvent(const NetEvent& e) override {
        const int32_t* n = e.content.as<int32_t>();
        if (e.code != 7 || !n) return;
        auto it = sentAt.find(*n);
        if (it == sentAt.end()) return;
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - it->second).count());
        sentAt.erase(it);
    }
    void send() {
        sentAt[++sent] = Clock::now();
        client.raiseEvent(7, Value(sent), RaiseEventOptions{Receivers::all});
    }
    NetClient& client;
    std::vector<double> ms;
    std::map<int32_t, Clock::time_point> sentAt;
    int32_t sent = 0;
};

void FrozenRedis(benchmark::State& state) {
    zt::test::RedisProcess redis;
    const std::string config =
        R"({"log": {"level": "warning", "statsIntervalSeconds": 0}, "timeoutMs": 30000,
            "limits": {"messagesPerSecond": 100000, "messageBurst": 100000},
            "directory": {"redis": "127.0.0.1:)" +
        std::to_string(redis.port()) + R"(", "heartbeatMs": 200, "expiryMs": 1000}})";
    zt::test::ServerProcess node({.config = config});
    if (!node.ok()) return state.SkipWithError(node.error().c_str());
    std::this_thread::sleep_for(400ms);  // listed
    Joiner probe(node.port());
    probe.spinUntil([&] { return probe.client.state() == ConnectionState::connectedToMaster; });
    probe.client.createRoom({}, RoomOptions{});
    if (!probe.spinUntil([&] { return probe.client.inRoom(); })) return state.SkipWithError("no room");
    std::vector<std::unique_ptr<Churner>> churners;
    for (int i = 0; i < 2; ++i)
        churners.push_back(std::make_unique<Churner>(node.port()));
    RoundTrips trips(probe.client);

    const auto measure = [&](std::chrono::seconds span) {
        trips.ms.clear();
        int joinsBefore = 0;
        for (auto& c : churners)
            joinsBefore += c->joins;
        const auto end = Clock::now() + span;
        auto nextAt = Clock::now();
        trips.sentAt.clear();
        while (Clock::now() < end) {
            if (Clock::now() >= nextAt) {
                trips.send();
                nextAt += 5ms;
            }
            probe.client.service();
            for (auto& c : churners)
                c->service();
        }
        int joins = -joinsBefore;
        for (auto& c : churners)
            joins += c->joins;
        return joins;
    };
    for (auto _ : state) {
        measure(2s);
        const std::vector<double> before = trips.ms;
        state.counters["before_p99_ms"] = percentile(before, 0.99);
        redis.freeze(true);
        const int joins = measure(10s);
        redis.freeze(false);
        state.counters["frozen_p50_ms"] = percentile(trips.ms, 0.5);
        state.counters["frozen_p99_ms"] = percentile(trips.ms, 0.99);
        state.counters["frozen_max_ms"] = percentile(trips.ms, 1.0);
        state.counters["added_p99_ms"] = percentile(trips.ms, 0.99) - percentile(before, 0.99);
        state.counters["added_median_ms"] = percentile(trips.ms, 0.5) - percentile(before, 0.5);
        state.counters["round_trips"] = double(trips.ms.size());
        state.counters["joins_while_frozen"] = joins;
    }
}
BENCHMARK(FrozenRedis)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
