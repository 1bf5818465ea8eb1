#pragma once
// The names of the remote calls between a fighter and its copies, used by the caller and the handler
// alike. A handler is chosen by name and by its arguments' types, listed at each name.
namespace zt::remote_calls {

/// A copy's shooter hit the fighter: called on the fighter's owner, with the damage and the shooter's
/// id (two ints).
inline constexpr const char* getDamage = "getDamage";
/// The fighter died: called by its owner on the others, without arguments.
inline constexpr const char* dieReceived = "dieReceived";
/// The fighter was born (respawned): called by its owner on the others, with its position (a Vec3).
inline constexpr const char* bornReceived = "bornReceived";

}  // namespace zt::remote_calls
