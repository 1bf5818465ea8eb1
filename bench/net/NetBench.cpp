// Costs of the networking layer: encoding and decoding the match's messages, the room core relaying
// them (with and without the game's rules), a cached-event replay to a joiner, and a whole room of
// clients running frames on the hub.
#include "network/contract/MatchEventCodec.h"
#include "network/contract/PoseCodec.h"
#include "platform/core/Log.h"
#include "rules/GameRoomRules.h"
#include "server/core/RoomCore.h"
#include "server/hub/MemoryHub.h"

#include <benchmark/benchmark.h>

using namespace zt::net;
using zt::Result;

namespace {

Value spawnContent(int id) {
    return Value(
        ValueTable{{"id", Value(id)},
                   {"data", Value(ValueArray{Value(Vec3{12.5f, 0, -3.25f}), Value(1), Value(id * 1000 + 1),
                                             Value(100), Value("Tornik"), Value(id)})}});
}

ValueArray fighterRecord() {
    return {Value(0.25f), Value(1.0f), Value(-12.5f), Value(true),
            Value(false), Value(87),   Value(false),  Value(false)};
}

/// A room of `members` members, all greeted and inside; peers 1..members.
void fillRoom(RoomCore& core, int members) {
    for (PeerId p = 1; p <= static_cast<PeerId>(members); ++p) {
        core.peerConnected(p, 0);
        core.handle(p, HelloRequest{kProtocolVersion, "zintar", "1", "member"}, 0);
        if (p == 1) {
            core.handle(p, CreateRoomRequest{"", 8, true, true, {}}, 0);
        } else {
            core.handle(p, JoinRandomRoomRequest{}, 0);
        }
    }
    core.takeOutgoing();
}

void BM_EncodeSpawnEvent(benchmark::State& state) {
    const Request request =
        RaiseEventRequest{101, spawnContent(7), Receivers::others, EventCaching::addToRoomCache};
    std::size_t bytes = 0;
    for (auto _ : state) {
        Bytes out = encodeRequest(request);
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_EncodeSpawnEvent);

void BM_DecodeSpawnEvent(benchmark::State& state) {
    const Bytes in = encodeRequest(
        RaiseEventRequest{101, spawnContent(7), Receivers::others, EventCaching::addToRoomCache});
    for (auto _ : state) {
        Result<Request> r = decodeRequest(in);
        benchmark::DoNotOptimize(r.ok());
    }
}
BENCHMARK(BM_DecodeSpawnEvent);

/// One serialisation of a master client with ten fighters (its player and nine bots).
void BM_DecodeStreamBatch(benchmark::State& state) {
    ViewRecordsMessage m{1, 1000, {}};
    for (int i = 1; i <= 10; ++i)
        m.records.push_back(ViewRecord{1000 + i, fighterRecord()});
    const Bytes in = encodeServerMessage(m);
    for (auto _ : state) {
        Result<ServerMessage> r = decodeServerMessage(in);
        benchmark::DoNotOptimize(r.ok());
    }
    state.counters["bytes"] = static_cast<double>(in.size());
}
BENCHMARK(BM_DecodeStreamBatch);

/// Bytes of a kill event in, the core's message to all 8 members out (encoded once).
void BM_RoomCoreRelayEvent(benchmark::State& state) {
    zt::log::setEcho(false);
    RoomCore core;
    fillRoom(core, 8);
    const Bytes in = encodeRequest(RaiseEventRequest{104, Value(ValueArray{Value(2), Value(1000)}),
                                                     Receivers::all, EventCaching::doNotCache});
    for (auto _ : state) {
        core.receive(2, in, 1);
        for (Outgoing& out : core.takeOutgoing()) {
            Bytes bytes = encodeServerMessage(out.message);
            benchmark::DoNotOptimize(bytes.data());
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_RoomCoreRelayEvent);

/// A master's serialisation of ten fighters (its player and nine bots, each a little further on),
/// relayed to a room of 8, without rules (0) and under the game's rules and referee (1): the cost the
/// referee adds to the busiest message of a match.
void BM_RoomCoreRelayRecords(benchmark::State& state) {
    zt::log::setEcho(false);
    RoomCoreConfig config;
    if (state.range(0) == 1) zt::server::applyGameRoomSettings(config);
    RoomCore core(config);
    fillRoom(core, 8);
    namespace ev = zt::matchevents;
    for (int i = 1; i <= 10; ++i) {
        const int32_t id = i == 1 ? 1 : 1000 - i;
        core.handle(
            1,
            RaiseEventRequest{ev::spawnCode, ev::encode(ev::Spawn{id, {0, 0, 0}, i % 2, 1000 + i, 100, "F"}),
                              Receivers::others, EventCaching::addToRoomCache},
            0);
    }
    core.takeOutgoing();
    double now = 1;
    float x = 0, step = 0.5f;  // a run back and forth, 5 m/s
    for (auto _ : state) {
        now += 100;
        if (x + step > 50 || x + step < -50) step = -step;
        x += step;
        ViewRecordsRequest batch;
        for (int i = 1; i <= 10; ++i) {
            const auto [planar, heightAndYaw] = zt::posecodec::pack({{x, 0, static_cast<float>(i)}, 0});
            ValueArray values{Value(planar), Value(heightAndYaw)};
            for (Value& v : fighterRecord())
                values.push_back(v);
            batch.records.push_back(ViewRecord{1000 + i, std::move(values)});
        }
        const Bytes in = encodeRequest(batch);
        core.receive(1, in, now);
        for (Outgoing& out : core.takeOutgoing()) {
            Bytes bytes = encodeServerMessage(out.message);
            benchmark::DoNotOptimize(bytes.data());
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_RoomCoreRelayRecords)->Arg(0)->Arg(1);

/// A member joins a room whose cache holds `range(0)` events and leaves again.
void BM_JoinWithCacheReplay(benchmark::State& state) {
    zt::log::setEcho(false);
    RoomCore core;
    fillRoom(core, 2);
    for (int i = 0; i < state.range(0); ++i) {
        core.handle(1,
                    RaiseEventRequest{static_cast<uint8_t>(i % 2 ? 109 : 101), spawnContent(i),
                                      Receivers::others, EventCaching::addToRoomCache},
                    0);
    }
    core.takeOutgoing();
    core.peerConnected(99, 0);
    core.handle(99, HelloRequest{kProtocolVersion, "zintar", "1", "joiner"}, 0);
    for (auto _ : state) {
        core.handle(99, JoinRandomRoomRequest{}, 0);
        core.handle(99, LeaveRoomRequest{}, 0);
        for (Outgoing& out : core.takeOutgoing())
            benchmark::DoNotOptimize(encodeServerMessage(out.message).size());
    }
}
BENCHMARK(BM_JoinWithCacheReplay)->Arg(20)->Arg(200);

struct Fighter : NetObserver {
    void writeStream(NetStreamWriter& w) override {
        for (Value& v : fighterRecord())
            w.write(std::move(v));
    }
    void readStream(NetStreamReader& r, const NetStreamInfo&) override {
        for (int i = 0; i < 3; ++i)
            benchmark::DoNotOptimize(r.read<float>());
    }
};

/// A full room on the hub, one 30 fps frame per iteration: 8 clients, 10 fighters on the master and
/// one on each other member, streams at 10 Hz, every view copied on every member, a kill event now
/// and then. Encoding, routing and decoding of everything included.
void BM_HubRoomFrame(benchmark::State& state) {
    zt::log::setEcho(false);
    MemoryHub hub;
    std::vector<std::unique_ptr<NetClient>> clients;
    for (int i = 0; i < 8; ++i) {
        clients.push_back(hub.makeClient("member"));
        clients.back()->connect(NetSettings{});
    }
    auto settle = [&] {
        for (int r = 0; r < 6; ++r)
            for (auto& c : clients)
                c->service();
    };
    settle();
    clients[0]->createRoom({}, RoomOptions{8});
    settle();
    for (int i = 1; i < 8; ++i)
        clients[static_cast<std::size_t>(i)]->joinRandomRoom();
    settle();

    // Owned views with their copies everywhere else.
    std::vector<std::unique_ptr<NetView>> views;
    std::vector<std::unique_ptr<Fighter>> fighters;
    for (std::size_t owner = 0; owner < 8; ++owner) {
        const int count = owner == 0 ? 10 : 1;
        for (int f = 0; f < count; ++f) {
            fighters.push_back(std::make_unique<Fighter>());
            views.push_back(std::make_unique<NetView>());
            clients[owner]->allocateViewId(*views.back());
            views.back()->addObserver(*fighters.back());
            const int32_t id = views.back()->viewId();
            for (std::size_t other = 0; other < 8; ++other) {
                if (other == owner) continue;
                views.push_back(std::make_unique<NetView>());
                clients[other]->registerView(*views.back());
                views.back()->viewId(id);
                views.back()->addObserver(*fighters.back());
            }
        }
    }
    int frame = 0;
    const auto before = hub.stats();
    for (auto _ : state) {
        hub.advance(1000.0 / 30);
        if (++frame % 15 == 0) {
            clients[static_cast<std::size_t>(frame % 8)]->raiseEvent(
                104, Value(ValueArray{Value(1), Value(2)}), {Receivers::all});
        }
        for (auto& c : clients)
            c->service();
    }
    const auto after = hub.stats();
    const double frames = static_cast<double>(state.iterations());
    state.counters["msgs/frame"] = static_cast<double>(after.messages - before.messages) / frames;
    state.counters["bytes/frame"] = static_cast<double>(after.messageBytes - before.messageBytes) / frames;
}
BENCHMARK(BM_HubRoomFrame);

}  // namespace

BENCHMARK_MAIN();
