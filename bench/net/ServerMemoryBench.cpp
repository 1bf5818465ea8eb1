// The room server's memory under members that make it hold messages, for as long as an attacker keeps
// at it (the tests run each case for a few seconds). A real zintar-server on loopback, UDP only; two
// honest members in the same room send each other a numbered event every 50 ms throughout.
//   SlowReaders: a member that reads its socket every `readEveryMs` while `senders` members call it, each
//     about 200 times a second with 200 bytes (within their own quotas); whenever the server closes the
//     reader, a new one joins.
//   CacheReplays: eight members fill the room's cache (eight events of 8,000 bytes); a member that never
//     reads after its hello joins and leaves every 50 ms for five seconds, then a new one comes.
// Figures: the server's peak memory (`peakMB`, VmHWM) and its memory at the end (`endMB`, VmRSS); the
// attackers the server ended over their limits (`ended`); `honest` 1 when both honest members stayed and
// heard every number of the other in order. Seconds per run: ZINTAR_BENCH_SECONDS (default 60). Only
// 127.0.0.1 is ever a target, and every run ends by itself.
#include "support/ServerProcess.h"
#include "support/UdpMember.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cstdlib>
#include <memory>

using namespace zt;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

std::chrono::seconds runSeconds() {
    const char* text = std::getenv("ZINTAR_BENCH_SECONDS");
    const int seconds = text ? std::atoi(text) : 60;
    return std::chrono::seconds(seconds > 0 ? seconds : 60);
}

/// The figures every run reports, from the server and the honest pair.
void report(benchmark::State& state, test::ServerProcess& server, test::HonestPair& honest, int ended) {
    state.counters["peakMB"] = static_cast<double>(test::memoryKb(server.pid(), "VmHWM:")) / 1024.0;
    state.counters["endMB"] = static_cast<double>(test::memoryKb(server.pid(), "VmRSS:")) / 1024.0;
    state.counters["ended"] = ended;
    const std::string disturbed = honest.disturbance();
    state.counters["honest"] = disturbed.empty() ? 1 : 0;
    // An error hides the counters: it names the memory itself.
    const std::string error =
        fmt::format("{}server peak {:.1f} MB", disturbed, state.counters["peakMB"].value);
    if (!disturbed.empty()) state.SkipWithError(error.c_str());
}

void SlowReaders(benchmark::State& state) {
    const int senderCount = static_cast<int>(state.range(0));
    const auto readEvery = std::chrono::milliseconds(state.range(1));
    for (auto _ : state) {
        test::ServerProcess server({.args = {"--ws-port", "-1"}});
        test::HonestPair honest;
        if (!server.ok() || !honest.enter(server.port(), "arena")) {
            state.SkipWithError("no server or no room");
            return;
        }
        std::vector<std::unique_ptr<test::UdpMember>> senders;
        for (int i = 0; i < senderCount; ++i) {
            senders.push_back(std::make_unique<test::UdpMember>());
            if (!senders.back()->enter(server.port(), "Aim" + std::to_string(i), "arena")) {
                state.SkipWithError("a sender could not join");
                return;
            }
        }
        int ended = 0;
        auto reader = std::make_unique<test::UdpMember>();
        reader->enter(server.port(), "Slow", "arena");
        const auto stopAt = Clock::now() + runSeconds();
        auto nextRead = Clock::now() + readEvery;
        auto nextCall = Clock::now();
        while (Clock::now() < stopAt) {
            honest.play();
            reader->keepAlive();
            if (reader->ended) {
                ended += reader->ended == net::DisconnectCause::overLimit;
                reader = std::make_unique<test::UdpMember>();
                reader->enter(server.port(), "Slow", "arena");
            }
            if (Clock::now() >= nextCall) {
                nextCall += 5ms;
                const net::RpcRequest call{reader->actor * net::kViewIdsPerActor + 1, "bulk",
                                           net::ValueArray{net::Value(std::string(200, 'x'))},
                                           net::RpcTarget::owner};
                for (auto& s : senders) {
                    s->send(call);
                    s->read();
                }
            }
            if (Clock::now() >= nextRead) {
                reader->read();
                nextRead = Clock::now() + readEvery;
            }
            std::this_thread::sleep_for(1ms);
        }
        report(state, server, honest, ended);
    }
}
BENCHMARK(SlowReaders)
    ->ArgNames({"senders", "readEveryMs"})
    ->Args({1, 3000})
    ->Args({30, 1000})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

void CacheReplays(benchmark::State& state) {
    for (auto _ : state) {
        test::ServerProcess server({.args = {"--ws-port", "-1"}});
        test::HonestPair honest;
        if (!server.ok() || !honest.enter(server.port(), "arena")) {
            state.SkipWithError("no server or no room");
            return;
        }
        std::vector<std::unique_ptr<test::UdpMember>> fillers;
        for (int i = 0; i < 8; ++i) {
            fillers.push_back(std::make_unique<test::UdpMember>());
            fillers.back()->enter(server.port(), "Fill" + std::to_string(i), "arena");
            fillers.back()->send(net::RaiseEventRequest{2, net::Value(std::string(8000, 'x')),
                                                        net::Receivers::others,
                                                        net::EventCaching::addToRoomCache});
        }
        // Each joiner keeps at it for five seconds (the server ends it within four), then a new one comes.
        int cycles = 0;
        std::unique_ptr<test::UdpMember> joiner;
        auto renewAt = Clock::now();
        const auto stopAt = Clock::now() + runSeconds();
        while (Clock::now() < stopAt) {
            if (Clock::now() >= renewAt) {
                joiner = std::make_unique<test::UdpMember>();
                joiner->enter(server.port(), "Again", "");
                renewAt = Clock::now() + 5s;
            }
            joiner->send(net::JoinOrCreateRoomRequest{"arena", 64, {}, {}});
            joiner->send(net::LeaveRoomRequest{});
            ++cycles;
            for (int i = 0; i < 10; ++i) {
                honest.play();
                for (auto& f : fillers) {
                    f->read();
                    f->keepAlive();
                }
                std::this_thread::sleep_for(5ms);
            }
        }
        const std::string log = server.log();
        const int ended = static_cast<int>(test::occurrences(log, "disconnected: over its quotas"));
        state.counters["cycles"] = cycles;
        state.counters["joinsRefused"] = static_cast<double>(test::occurrences(log, "over-rate message"));
        report(state, server, honest, ended);
    }
}
BENCHMARK(CacheReplays)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
