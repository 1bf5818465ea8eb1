#pragma once
// What `zintar sim` plays, read from its command line: the map, the seed, the bot tuning and, unless
// --bots-only, the master's own player on Blue with the touch controls and the autopilot that plays it.
#include "app/Command.h"
#include "bots/sim/MatchSimulation.h"

namespace zt::app {

/// Throws std::invalid_argument with a clear text for a bad option.
SimConfig simConfigFromArgs(const Args& args);

}  // namespace zt::app
