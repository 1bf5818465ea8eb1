#pragma once
// The match's figures that its server holds the members to as well: the game and the server's rules
// both read them here, so the two never disagree.
namespace zt::matchlimits {

/// Kills that win a team the match.
inline constexpr int killsTarget = 70;
/// Teams in a match.
inline constexpr int teams = 2;
/// Metres a second that no fighter reaches: three times a run (6 m/s) with a jump (5.5 m/s) held
/// together. A fall reaches about 20 m/s after a second, which the server's allowance of several
/// seconds of movement at this speed covers (player tuning is checked against it by a test).
inline constexpr float fastestFighterSpeed = 35.0f;
/// Seconds of movement at that speed a fighter may have in hand: its records may arrive bunched.
inline constexpr float movementAllowanceSeconds = 2.0f;

}  // namespace zt::matchlimits
