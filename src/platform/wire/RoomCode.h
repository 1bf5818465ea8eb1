#pragma once
// The short codes of private rooms: six characters from an alphabet without look-alikes (no 0/O, no
// 1/I/l), so a code read aloud or copied off a phone's screen comes through. 32 characters of 5 bits
// each: about a billion codes, drawn from the system's random source, so none is guessed at the rate
// the service lets wrong codes through.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zt::net {

/// The service's answer to a join by a code that no room of the pool holds.
inline constexpr std::string_view kNoSuchCode = "no room has that code";

}  // namespace zt::net

namespace zt::net::room_code {

inline constexpr std::string_view kAlphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
inline constexpr std::size_t kLength = 6;

/// What a player typed, as a code: letters taken in either case, spaces and dashes ignored. Empty when
/// it cannot be a code (another length, a character outside the alphabet).
std::optional<std::string> normalise(std::string_view typed);

/// Whether `code` is a code as the service keeps them (normalised already).
bool isCode(std::string_view code);

/// The code spelled by 30 random bits (the low 30 of `bits`), five to a character.
std::string fromBits(uint32_t bits);

/// A fresh code from the operating system's random source.
std::string generate();

}  // namespace zt::net::room_code
