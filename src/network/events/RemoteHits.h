#pragma once
// Hits between members as they happen, for a headless member's trace (the game itself sets nothing
// here): a shot that hit a copy on the shooter's member, and the damage arriving at the victim's owner.
#include <functional>

namespace zt {

struct RemoteHits {
    /// On the shooter's member: `damage` for copy `victimId` went to its owner.
    static inline std::function<void(int victimId, int shooterId, int damage)> sent;
    /// On the owner: damage for its fighter `victimId` arrived; `applied` is false when the fighter was
    /// dead or immortal, or the call was refused.
    static inline std::function<void(int victimId, int shooterId, int damage, bool applied)> arrived;
};

}  // namespace zt
