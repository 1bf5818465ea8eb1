#pragma once
// Whether bytes are a Detour tile that Detour can use without reading or writing outside them. Detour
// itself checks a tile's magic and version only: it lays its arrays out from the header's counts and
// follows the indices inside them as they stand, so a tile cut short, or with one count or index
// wrong, sends the first query outside the buffer. A file on disk is not trusted that far.
#include <cstddef>
#include <cstdint>
#include <string>

namespace zt {

/// Empty when `size` bytes at `data` are one complete, self-consistent Detour tile of the version this
/// build links; otherwise what is wrong with them.
std::string detourTileProblem(const uint8_t* data, std::size_t size);

}  // namespace zt
