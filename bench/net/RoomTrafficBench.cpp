// What a member receives per second in a full room: a real zintar-server on a free loopback port and
// real headless `zintar client` members playing with the autopilot, with the master's bots filling both
// teams to five. Reported per member kind, over the time each member spent in the match scene, wire
// bytes with the transport's headers:
//   joiner B/s   the member that joined last (it hears every other fighter: the most traffic)
//   master B/s   the room's master (it hears only the other members' fighters)
// Each run takes about 25 s of wall time. Run: build/bench/net/bench_room_traffic
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <thread>

#include "support/ClientProcess.h"
#include "support/ServerProcess.h"

namespace zt {
namespace {

using namespace std::chrono_literals;

void BM_BytesPerSecondPerMember(benchmark::State& state) {
    const int members = static_cast<int>(state.range(0));
    for (auto _ : state) {
        test::ServerProcess server;
        if (!server.ok()) {
            state.SkipWithError(server.error().c_str());
            return;
        }
        std::vector<std::unique_ptr<test::ClientProcess>> clients;
        for (int i = 0; i < members; ++i) {
            // Everyone but the first stays until the first leaves at the end.
            const int seconds = 24 - i;
            clients.push_back(std::make_unique<test::ClientProcess>(
                std::vector<std::string>{"--server", "127.0.0.1:" + std::to_string(server.port()),
                                         "--autopilot", "--seconds", std::to_string(seconds), "--seed",
                                         std::to_string(40 + i), "--nickname", "m" + std::to_string(i)}));
            std::this_thread::sleep_for(500ms);
        }
        std::vector<nlohmann::json> reports;
        for (auto& c : clients)
            reports.push_back(c->finish(60s));
        const auto rate = [](const nlohmann::json& r) {
            const double s = r.value("matchSeconds", 0.0);
            return s > 0 ? r.value("matchBytesIn", 0.0) / s : 0.0;
        };
        for (const auto& r : reports)
            if (!r.is_object() || r.value("matchSeconds", 0.0) < 10) {
                state.SkipWithError("a member did not play long enough");
                return;
            }
        state.counters["joiner B/s"] = rate(reports.back());
        state.counters["master B/s"] = rate(reports.front());
        state.counters["bots"] = 10 - members;
        state.SetIterationTime(reports.front().value("seconds", 0.0));
    }
}
BENCHMARK(BM_BytesPerSecondPerMember)
    ->Arg(2)
    ->Arg(4)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace
}  // namespace zt

BENCHMARK_MAIN();
