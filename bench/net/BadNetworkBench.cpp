// A whole match through a bad network: a real server and four autopiloted members, each behind a link
// simulator of its own on loopback (tests/support/BadNetworkRoom.h). Three have a 150 ms round trip with
// 20 ms of jitter and 3 % loss each way (one over WebSocket), the fourth 300 ms with 5 %; the match lasts
// ZINTAR_BENCH_SECONDS (default 150). Reported, on the machine's shared monotonic clock:
//   err200 p50/p95/p99/max  metres between a copy and where its owner had the fighter 200 ms before
//   err0 p50/p95            ... and where the owner has it at that very moment (what the delay costs)
//   run200, run0            the same while the fighter runs (2 m/s or more), and the share of moments
//                           that are such (a fighter standing still is easy to show)
//   clock max               seconds between any member's match clock and the master's, at worst, from
//                           3 s after its join on (its first clock readings come over the bad link)
//   hits                    hits dealt to copies (a shooter hits what it sees), and of them:
//   hits applied            ... the share the victim's owner applied (the rest found it dead or immortal)
//   hit delay p50/p95       ms from the hit on the shooter's screen to its arrival at the owner
//   hit behind p50/p95      metres between the copy that was hit and the real fighter at that moment
//   same board              1 when every member ended with the same score, winner and scoreboard
// Run: build/bench/net/bench_bad_network
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

#include "support/BadNetworkRoom.h"

namespace zt {
namespace {

void BM_MatchThroughABadNetwork(benchmark::State& state) {
    const char* secondsText = std::getenv("ZINTAR_BENCH_SECONDS");
    const int seconds = secondsText ? std::max(20, std::atoi(secondsText)) : 150;
    const std::vector<test::LinkedMember> members{{"Ann", false, test::usualLink},
                                                  {"Bob", false, test::usualLink},
                                                  {"Cid", true, test::usualLink},
                                                  {"Dee", false, test::farLink}};
    for (auto _ : state) {
        // ZINTAR_BENCH_STREAM_TICK_MS sets the server's stream tick, to compare copies with records
        // passed on at once (0) and on ticks.
        std::vector<std::string> serverArgs;
        if (const char* tick = std::getenv("ZINTAR_BENCH_STREAM_TICK_MS"))
            serverArgs = {"--stream-tick-ms", tick};
        const test::BadNetworkMatch match = test::playThroughBadNetwork(members, seconds, 7, serverArgs);
        if (!match.error.empty()) {
            state.SkipWithError(match.error.c_str());
            return;
        }
        bool same = true;
        for (const nlohmann::json& r : match.reports)
            same = same && r.is_object() && r["end"] == "clock" && r["score"] == match.reports[0]["score"] &&
                   r["winner"] == match.reports[0]["winner"] && r["fighters"] == match.reports[0]["fighters"];
        if (!same)
            for (const nlohmann::json& r : match.reports)
                std::fprintf(stderr, "member's report: %s\n", r.dump().c_str());
        const std::vector<double> lagged = test::copyErrors(match.traces, 200);
        const std::vector<double> now = test::copyErrors(match.traces, 0);
        const std::vector<double> moving = test::copyErrors(match.traces, 200, 2.0);
        const std::vector<double> movingNow = test::copyErrors(match.traces, 0, 2.0);
        double clockWorst = 0;
        for (std::size_t i = 1; i < match.traces.size(); ++i)
            for (double d : test::clockOffsets(match.traces[0], match.traces[i], 3000))
                clockWorst = std::max(clockWorst, std::abs(d));
        const test::HitFigures hits = test::hitFigures(match.traces);
        state.counters["err200 p50"] = test::percentile(lagged, 0.5);
        state.counters["err200 p95"] = test::percentile(lagged, 0.95);
        state.counters["err200 p99"] = test::percentile(lagged, 0.99);
        state.counters["err200 max"] = test::percentile(lagged, 1.0);
        state.counters["run200 p50"] = test::percentile(moving, 0.5);
        state.counters["run200 p95"] = test::percentile(moving, 0.95);
        state.counters["run200 p99"] = test::percentile(moving, 0.99);
        state.counters["run200 share"] =
            lagged.empty() ? 0 : static_cast<double>(moving.size()) / lagged.size();
        state.counters["run0 p50"] = test::percentile(movingNow, 0.5);
        state.counters["run0 p95"] = test::percentile(movingNow, 0.95);
        state.counters["err0 p50"] = test::percentile(now, 0.5);
        state.counters["err0 p95"] = test::percentile(now, 0.95);
        state.counters["clock max"] = clockWorst;
        state.counters["hits"] = hits.sent;
        state.counters["hits applied"] = hits.sent > 0 ? static_cast<double>(hits.applied) / hits.sent : 0;
        state.counters["hits arrived"] = hits.sent > 0 ? static_cast<double>(hits.arrived) / hits.sent : 0;
        state.counters["hit delay p50"] = test::percentile(hits.delaysMs, 0.5);
        state.counters["hit delay p95"] = test::percentile(hits.delaysMs, 0.95);
        state.counters["hit behind p50"] = test::percentile(hits.behindMetres, 0.5);
        state.counters["hit behind p95"] = test::percentile(hits.behindMetres, 0.95);
        state.counters["same board"] = same ? 1 : 0;
        int kills = 0, deaths = 0;
        for (const auto& f : match.reports[0]["fighters"])
            if (f["type"] == "player") {
                kills += f["kills"].get<int>();
                deaths += f["deaths"].get<int>();
            }
        state.counters["members' kills"] = kills;
        state.counters["members' deaths"] = deaths;
        for (const std::string& line : match.linkFigures)
            state.SetLabel(line.substr(0, 160));
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_MatchThroughABadNetwork)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
}  // namespace zt
BENCHMARK_MAIN();
