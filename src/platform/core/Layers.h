#pragma once
// The 32 object layers. Physics filters queries by layer masks; cameras cull by them.
#include <cstdint>
#include <string>
#include <string_view>

namespace zt {

using LayerMask = uint32_t;

namespace layers {
inline constexpr int defaultLayer = 0;
inline constexpr int ignoreRaycast = 2;
inline constexpr int ui = 5;
inline constexpr int player = 8;
inline constexpr int character = 9;
inline constexpr LayerMask everything = 0xFFFFFFFFu;
/// Every layer but "Ignore Raycast": what a query uses when not told otherwise.
inline constexpr LayerMask defaultRaycast = everything & ~(1u << ignoreRaycast);

/// Layer number for a name, or -1 when no layer has that name.
int nameToLayer(std::string_view name);
/// Name of a layer, or "" for an unnamed one.
std::string layerToName(int layer);
/// Names an unnamed layer (content may add its own, e.g. "Ground").
void define(int layer, std::string name);
/// Mask with the named layers set; unknown names are ignored.
LayerMask mask(std::initializer_list<std::string_view> names);
inline constexpr LayerMask bit(int layer) { return layer >= 0 && layer < 32 ? (1u << layer) : 0u; }
}  // namespace layers

}  // namespace zt
