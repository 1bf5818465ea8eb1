#pragma once
// Raw library calls and ours, alternating in blocks of `block` queries on the same input and timed
// separately: on a busy machine the ratio of the two is steadier than two separate benchmarks. Reports
// microseconds per query for each and ours / raw.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>

namespace zt::bench {

template <typename Raw, typename Ours>
void alternate(benchmark::State& state, std::size_t block, Raw raw, Ours ours) {
    using Clock = std::chrono::steady_clock;
    double rawSeconds = 0, oursSeconds = 0;
    std::size_t queries = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (std::size_t i = 0; i < block; ++i)
            raw(queries + i);
        const auto t1 = Clock::now();
        for (std::size_t i = 0; i < block; ++i)
            ours(queries + i);
        const auto t2 = Clock::now();
        rawSeconds += std::chrono::duration<double>(t1 - t0).count();
        oursSeconds += std::chrono::duration<double>(t2 - t1).count();
        queries += block;
    }
    state.counters["raw_us"] = rawSeconds * 1e6 / static_cast<double>(queries);
    state.counters["ours_us"] = oursSeconds * 1e6 / static_cast<double>(queries);
    state.counters["ours/raw"] = oursSeconds / rawSeconds;
}

}  // namespace zt::bench
