#pragma once
// The damage arithmetic of one hit, which the game's guns deal and the server's rules bound.
#include <algorithm>
#include <limits>

namespace zt {

/// A head shot's damage: `damage` x `multiplier` in float, truncated to a whole number, 0 when that is
/// not above 0 and the largest int when it is past it (the catalogue keeps the product small; a float
/// out of int's range would be undefined to convert).
inline int headShotDamage(int damage, float multiplier) {
    const double dealt = static_cast<double>(static_cast<float>(damage) * multiplier);
    if (!(dealt > 0)) return 0;
    return dealt >= static_cast<double>(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                                         : static_cast<int>(dealt);
}

/// The most one hit of a gun can deal: a body hit or a head shot, whichever is more.
inline int mostDamageOfOneHit(int damage, float headShotMultiplier) {
    return std::max(damage, headShotDamage(damage, headShotMultiplier));
}

}  // namespace zt
