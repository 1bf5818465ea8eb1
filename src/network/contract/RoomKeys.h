#pragma once
// The keys the game writes into a room, read by every member and checked by the room server's rules
// (server/rules/GameRoomRules). The server refuses a room property it has no rule for, so a key added
// here needs its rule there.
namespace zt::room_keys {

/// The arena, an int (its index in the map list); the master client's alone.
inline constexpr const char* sceneIndex = "sceneIndex";
/// When the match clock started, a double on the room's shared clock; the master client's alone.
inline constexpr const char* startTime = "startTime";
/// The team score, an array of one int per team (index = team number), raised by one point per write.
inline constexpr const char* score = "score";
/// How hard the bots fight, "Easy", "Normal" or "Hard"; the master client's alone.
inline constexpr const char* botSkill = "botSkill";

}  // namespace zt::room_keys

namespace zt::member_keys {

/// A member's count of its own score writes, an int, changed after each write. The room answers in
/// order, so once its echo is back, a refusal of that write would have arrived before it.
inline constexpr const char* scoreAck = "scoreAck";

}  // namespace zt::member_keys
