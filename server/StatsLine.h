#pragma once
// The periodic figures line of the server: the state now and the traffic per second since the last
// line, as key=value pairs that a log collector can split:
//   stats connections=12 rooms=2 members=12 msgInPerSec=130.0 bytesInPerSec=5120.0 msgOutPerSec=...
#include "server/core/RoomHost.h"

#include <string>

namespace zt::server {

std::string statsLine(const net::RoomHostStats& now, const net::RoomHostStats& before, double seconds);

}  // namespace zt::server
