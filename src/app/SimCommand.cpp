// `zintar sim`: one whole offline match, headless, as fast as the machine allows, on the real arena,
// rules, weapons and bots. The master's own player fights on Blue, played by the autopilot through the
// touch controls only; --bots-only leaves it out (five bots a side). Prints a summary, or with --json
// one JSON object.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>

#include "app/Command.h"
#include "app/SimSetup.h"
#include "bots/sim/MatchSimulation.h"
#include "platform/core/Log.h"

namespace zt::app {
namespace {

int sim(const SimOptions& options) {
    const SimConfig config = options.simConfig();
    const bool json = options.json;  // stdout then carries only the JSON object (the log is on stderr)

    const SimResult r = runMatchSimulation(config);
    if (!r.error.empty()) {
        log::error("sim: {}", r.error);
        return 1;
    }
    if (json) {
        std::puts(r.toJson().dump().c_str());
    } else {
        std::printf("map %d, seed %llu, bots %s: %s after %.1f s by %s, Blue %d : Red %d\n", r.map,
                    static_cast<unsigned long long>(r.seed), bot_skill::name(r.skill), r.winnerText.c_str(),
                    r.seconds, r.end.c_str(), r.score[0], r.score[1]);
        for (const SimFighter& f : r.fighters)
            std::printf("  %-4s %-10s id %4d  kills %3d  deaths %3d\n", f.team == 0 ? "Blue" : "Red",
                        f.nickname.c_str(), f.id, f.kills, f.deaths);
        std::printf(
            "shots %llu, hits %llu, head shots %llu; %llu frames in %.2f s (%.0fx real time; %.0fx after "
            "the %.2f s of set-up)\n",
            static_cast<unsigned long long>(r.shots), static_cast<unsigned long long>(r.hits),
            static_cast<unsigned long long>(r.headshots), static_cast<unsigned long long>(r.frames),
            r.wallSeconds, r.seconds / r.wallSeconds, r.seconds / (r.wallSeconds - r.setupSeconds),
            r.setupSeconds);
        std::printf("perception: %llu queries, %llu rays (%.2f per frame)%s\n",
                    static_cast<unsigned long long>(r.perception.spotCalls),
                    static_cast<unsigned long long>(r.perception.rays),
                    static_cast<double>(r.perception.rays) / static_cast<double>(r.frames),
                    config.exhaustivePerception ? ", full sorted lists" : "");
        const double alive = r.stateSeconds[0] + r.stateSeconds[1] + r.stateSeconds[2] + r.stateSeconds[3];
        if (alive > 0)
            std::printf(
                "time alive %.0f bot-seconds: WanderWP %.0f%%, LookAround %.0f%%, Attack %.0f%%, Chase "
                "%.0f%%\n",
                alive, 100 * r.stateSeconds[0] / alive, 100 * r.stateSeconds[1] / alive,
                100 * r.stateSeconds[2] / alive, 100 * r.stateSeconds[3] / alive);
        if (!r.stuck.empty()) std::printf("stuck bots noticed: %zu (see the log)\n", r.stuck.size());
    }
    if (!r.ended) {
        log::error("sim: the match did not end within {} s of game time", config.maxSeconds);
        return 1;
    }
    return 0;
}

const CommandRegistration registration{
    {"sim", "one whole offline match, headless, as fast as the machine allows (zintar sim --help)", "",
     [](CLI::App& cli) -> CommandRun {
         auto options = std::make_shared<SimOptions>();
         addSimOptions(cli, *options);
         return [options] { return sim(*options); };
     }}};

}  // namespace
}  // namespace zt::app
