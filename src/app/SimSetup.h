#pragma once
// What `zintar sim` plays, read from its command line: the map, the seed, the bot tuning and, unless
// --bots-only, the master's own player on Blue with the touch controls and the autopilot that plays it.
#include <cstdint>
#include <string>

#include "bots/sim/MatchSimulation.h"

namespace CLI {
class App;
}

namespace zt::app {

struct SimOptions {
    int map = 1;
    uint64_t seed = 1;
    bool json = false;
    bool botsOnly = false;
    bool exhaustivePerception = false;
    std::string tuningFile;
    /// easy, normal or hard (any letter case; checked by the parser).
    std::string skill = "normal";

    SimConfig simConfig() const;
};

void addSimOptions(CLI::App& cli, SimOptions& options);

}  // namespace zt::app
