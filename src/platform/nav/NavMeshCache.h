#pragma once
// The on-disk navigation mesh cache: one file per map and settings, with a header that names the
// format, the settings hash and a checksum, so a damaged or foreign file is recognised and rebuilt.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/Result.h"

namespace zt::navcache {

/// The reason read() gives for a file that is not there: the one failure that is not worth a warning.
inline constexpr const char* kNoCacheFile = "no cache file";
/// The tile bytes stored in `file`, or why it is missing or not a valid cache file for `settingsHash`.
Result<std::vector<uint8_t>> read(const std::filesystem::path& file, uint64_t settingsHash);
/// Writes atomically (a temporary file renamed over the old one). False, with a reason, on failure.
bool write(const std::filesystem::path& file, uint64_t settingsHash, const std::vector<uint8_t>& bytes,
           std::string* why);
/// FNV-1a, 64 bits.
uint64_t hashBytes(const void* data, std::size_t size, uint64_t seed = 1469598103934665603ull);

}  // namespace zt::navcache
