// What a lower record rate does to a copy: one fighter running a seeded path (5 m/s, a new heading
// every 0.3 to 1.5 s), its records stamped on the shared clock and carried over a link of 75 ms ± 20 ms
// with 3 % loss, the copy sampled at 60 frames a second. Reported: how far the copy stands from where
// its owner has the fighter at that moment, and from where the owner had it as far back as the copy
// is drawn (the glide's own error), at the median and the 95th percentile, in metres, for records every
// 100 ms (full interest) and every 200 ms (the low rate).
#include "network/events/PoseInterpolator.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

using zt::Pose;
using zt::PoseInterpolator;

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    const auto k = static_cast<std::size_t>(p * double(v.size() - 1));
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
    return v[k];
}

/// The owner's fighter, moved in steps of 1 ms; `at(ms)` is where it was then.
struct RunningFighter {
    explicit RunningFighter(uint32_t seed) : random(seed) {}
    std::mt19937 random;
    std::vector<glm::vec3> track{glm::vec3(0)};
    glm::vec3 heading{1, 0, 0};
    double turnAt = 0;

    void runTo(double ms) {
        std::uniform_real_distribution<float> angle(0, 6.2831853f);
        std::uniform_real_distribution<double> spell(300, 1500);
        while (double(track.size()) <= ms) {
            const double now = double(track.size());
            if (now >= turnAt) {
                const float a = angle(random);
                heading = {std::cos(a), 0, std::sin(a)};
                turnAt = now + spell(random);
            }
            track.push_back(track.back() + heading * 0.005f);
        }
    }
    glm::vec3 at(double ms) const {
        return track[static_cast<std::size_t>(std::clamp(ms, 0.0, double(track.size() - 1)))];
    }
};

void CopyError(benchmark::State& state) {
    const double interval = double(state.range(0));
    std::vector<double> fromNow, fromShown;
    for (auto _ : state) {
        RunningFighter owner(7);
        PoseInterpolator copy;
        std::mt19937 link(11);
        std::uniform_real_distribution<double> jitter(-20, 20);
        std::uniform_real_distribution<double> chance(0, 1);
        struct InFlight {
            double arrivesAt;
            double stamp;
            Pose pose;
        };
        std::vector<InFlight> flying;
        constexpr double kRunMs = 120'000;
        double nextRecord = 0, nextFrame = 0;
        for (double now = 0; now < kRunMs; now += 1) {
            owner.runTo(now);
            if (now >= nextRecord) {
                nextRecord += interval;
                if (chance(link) >= 0.03)
                    flying.push_back({now + 75 + jitter(link), now, Pose{owner.at(now), 0}});
            }
            std::sort(flying.begin(), flying.end(),
                      [](const InFlight& a, const InFlight& b) { return a.arrivesAt < b.arrivesAt; });
            while (!flying.empty() && flying.front().arrivesAt <= now) {
                copy.add(flying.front().stamp, flying.front().pose);
                flying.erase(flying.begin());
            }
            if (now < nextFrame) continue;
            nextFrame += 1000.0 / 60;
            const auto shown = copy.sample(now);
            if (!shown || now < 3000) continue;
            fromNow.push_back(glm::distance(shown->position, owner.at(now)));
            fromShown.push_back(glm::distance(shown->position, owner.at(now - copy.delayNowMs())));
        }
    }
    state.counters["from_owner_now_p50_m"] = percentile(fromNow, 0.5);
    state.counters["from_owner_now_p95_m"] = percentile(fromNow, 0.95);
    state.counters["glide_p50_m"] = percentile(fromShown, 0.5);
    state.counters["glide_p95_m"] = percentile(fromShown, 0.95);
}
BENCHMARK(CopyError)
    ->ArgName("recordEveryMs")
    ->Arg(100)
    ->Arg(200)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
