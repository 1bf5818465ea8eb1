#pragma once
// What the game's rules refused or recharged in every room of a server, for its stats line.
#include <cstdint>

namespace zt::server {

struct MatchRefusals {
    uint64_t spawns = 0;    ///< fighters announced that the member may not announce
    uint64_t kills = 0;     ///< kill notices: not the dead fighter's owner, dead already, a bad shooter
    uint64_t scores = 0;    ///< score writes without a kill to pay for them, or after the target
    uint64_t damage = 0;    ///< damage calls: own team, a stranger's shooter, over the gun's hit or rate
    uint64_t records = 0;   ///< stream records moving a fighter faster than any fighter moves
    uint64_t fighters = 0;  ///< withdrawals and weapons of fighters the member does not own
    uint64_t answersCharged = 0;  ///< answers charged to the member that asked for them
};

}  // namespace zt::server
