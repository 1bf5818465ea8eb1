/*
 * Turns counters into log text and keeps no state. The caller holds the earlier reading and the
 * time between the two; traffic is printed as a rate, everything else as it stands in the newer
 * reading.
 */
#include "StatsLine.h"

#include <fmt/format.h>

namespace zt::server {

std::string statsLine(const net::RoomHostStats& now, const net::RoomHostStats& before, double seconds) {
    // A span of zero or less counts as one second, so nothing divides by zero.
    const double s = seconds > 0 ? seconds : 1;
    // The counters are unsigned, so the newer comes first: 400 and 100 over 10 seconds give 30.0.
    auto rate = [s](uint64_t a, uint64_t b) { return static_cast<double>(a - b) / s; };
    std::string line = fmt::format(
        "stats connections={} rooms={} members={} msgInPerSec={:.1f} bytesInPerSec={:.1f} "
        "msgOutPerSec={:.1f} "
        "bytesOutPerSec={:.1f} connects={} roomsCreated={} roomsClosed={}",
        now.connections, now.rooms, now.members, rate(now.messagesIn, before.messagesIn),
        rate(now.bytesIn, before.bytesIn), rate(now.messagesOut, before.messagesOut),
        rate(now.bytesOut, before.bytesOut), now.connects, now.roomsCreated, now.roomsClosed);
    // The enum's value is the index into refusals.
    for (std::size_t i = 0; i < net::kRefusalCount; ++i)
        line += fmt::format(" refused.{}={}", net::toString(static_cast<net::Refusal>(i)), now.refusals[i]);
    return line;
}

std::string matchRefusalsLine(const MatchRefusals& r) {
    return fmt::format(
        "match refusedSpawns={} refusedKills={} refusedScores={} refusedDamage={} droppedRecords={} "
        "refusedFighterEvents={} answersCharged={}",
        r.spawns, r.kills, r.scores, r.damage, r.records, r.fighters, r.answersCharged);
}

}  // namespace zt::server
