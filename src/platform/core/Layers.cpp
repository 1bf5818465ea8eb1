/*
 * Keeps the names of layers 0 to 31 in one function-local table that lookups read and define()
 * overwrites. A mask is built from names by searching the table and turning each result into a
 * bit, so a rename affects later lookups but not masks already computed.
 */
#include "platform/core/Layers.h"

#include <array>

#include "platform/core/Log.h"

namespace zt::layers {

namespace {
std::array<std::string, 32>& table() {
    static std::array<std::string, 32> names = [] {
        std::array<std::string, 32> n;
        n[0] = "Default";
        n[1] = "TransparentFX";
        n[2] = "Ignore Raycast";
        n[4] = "Water";
        n[5] = "UI";
        n[8] = "Player";
        n[9] = "Character";
        n[10] = "FirstPerson";
        n[11] = "Ground";
        return n;
    }();
    return names;
}
}  // namespace

int nameToLayer(std::string_view name) {
    const auto& t = table();
    // Ascending order: the lowest number wins when two layers share a name.
    for (int i = 0; i < 32; ++i)
        if (t[static_cast<std::size_t>(i)] == name) return i;
    return -1;
}

std::string layerToName(int layer) {
    if (layer < 0 || layer >= 32) return {};
    return table()[static_cast<std::size_t>(layer)];
}

void define(int layer, std::string name) {
    if (layer < 0 || layer >= 32) {
        log::warn("layer {} out of range 0..31", layer);
        return;
    }
    table()[static_cast<std::size_t>(layer)] = std::move(name);
}

LayerMask mask(std::initializer_list<std::string_view> names) {
    LayerMask m = 0;
    // An unknown name gives -1, and bit(-1) is 0, so it adds nothing.
    for (auto n : names) m |= bit(nameToLayer(n));
    return m;
}

}  // namespace zt::layers
