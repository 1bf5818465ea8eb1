#pragma once
// The periodic figures line of the server: the state now and the traffic per second since the last
// line, as key=value pairs that a log collector can split:
//   stats connections=12 rooms=2 members=12 msgInPerSec=130.0 bytesInPerSec=5120.0 msgOutPerSec=...
#include "rules/MatchRefusals.h"
#include "server/core/RoomHost.h"

#include <string>

namespace zt::server {

std::string statsLine(const net::RoomHostStats& now, const net::RoomHostStats& before, double seconds);

/// What the game's rules refused in every room since the start, as totals:
///   match refusedSpawns=0 refusedKills=3 refusedScores=60 refusedDamage=120 droppedRecords=40 ...
std::string matchRefusalsLine(const MatchRefusals& refusals);

}  // namespace zt::server
