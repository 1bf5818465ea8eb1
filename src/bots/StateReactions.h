#pragma once
// The two reactions that several condition checks share: taking the fighter that shot the bot as
// target, and taking the nearest enemy in sight as target.
#include <optional>

namespace zt {

class FSMhuman;

namespace bot_reactions {

/// targetToAttack := a record of the bot's last shooter, aimed at its first aim point, distance 0.
void targetShooter(FSMhuman& fsm);

/// If perception finds an enemy, targetToAttack := the nearest one and the result is the distance from
/// the bot's own position (not its eyes) to that enemy's best spot; otherwise nothing is changed.
std::optional<float> targetNearestEnemy(FSMhuman& fsm);

}  // namespace bot_reactions
}  // namespace zt
