/*
 * Turns the scene's arena blocks into the grid of ground kinds that the radar looks up. fromScene
 * reduces each block to a centre, a size and a heading and passes the list to fromBlocks, which
 * needs no scene. There the widest block sets the reference height, the grid is sized, each cell
 * collects the highest top over it, and those heights become ground kinds. Edges come last,
 * because they compare the finished kinds of neighbouring cells.
 */
#include "ui/ArenaFootprint.h"

#include <algorithm>
#include <cmath>

#include "match/ArenaBlock.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace zt {

namespace {

// Heights above the floor's top that part cover one can see over from tall walls and platforms.
constexpr float kFloorBand = 0.3f, kLowCover = 1.6f;
constexpr float kMargin = 1.0f;  // metres of grid around the floor

}  // namespace

ArenaFootprint ArenaFootprint::fromScene(float cellSize) {
    std::vector<Block> blocks;
    for (ArenaBlock* b : World::findObjectsOfType<ArenaBlock>()) {
        const GameObject* o = b->gameObject();
        const glm::vec3 f = o->forward();
        // The heading is measured from +Z towards +X, as fromBlocks expects: a forward of +X gives
        // atan2(1, 0), which is 90 degrees.
        blocks.push_back({o->position(), b->size() * o->lossyScale(), glm::degrees(std::atan2(f.x, f.z))});
    }
    return fromBlocks(blocks, cellSize);
}

ArenaFootprint ArenaFootprint::fromBlocks(const std::vector<Block>& blocks, float cellSize) {
    ArenaFootprint footprint;
    // Written as a negation so that a NaN cell size is refused too. The grid then has no cells,
    // and lookups in it answer with an outside cell.
    if (blocks.empty() || !(cellSize > 0)) return footprint;
    const auto floorIt = std::max_element(blocks.begin(), blocks.end(), [](const Block& a, const Block& b) {
        return a.size.x * a.size.z < b.size.x * b.size.z;
    });
    const float floorTop = floorIt->centre.y + floorIt->size.y * 0.5f;
    // The grid covers every block's reach (a turned block by its half diagonal).
    glm::vec2 low(floorIt->centre.x, floorIt->centre.z), high = low;
    for (const Block& b : blocks) {
        const float reach = glm::length(glm::vec2(b.size.x, b.size.z)) * 0.5f;
        low = glm::min(low, glm::vec2(b.centre.x, b.centre.z) - reach);
        high = glm::max(high, glm::vec2(b.centre.x, b.centre.z) + reach);
    }
    low -= kMargin;
    high += kMargin;
    footprint._origin = low;
    footprint._cellsPerMetre = 1.0f / cellSize;
    // Rounded up so a last part-cell is still covered. A lone 10 x 10 m floor reaches 7.07 m, 8.07
    // with the margin, so 16.14 m at 0.25 m a cell gives 65 cells.
    footprint._width = static_cast<int>(std::ceil((high.x - low.x) / cellSize));
    footprint._depth = static_cast<int>(std::ceil((high.y - low.y) / cellSize));
    footprint._cells.assign(static_cast<std::size_t>(footprint._width * footprint._depth), Cell{});

    // Each cell takes the highest top of the blocks over its centre.
    std::vector<float> top(footprint._cells.size(), -1e9f);
    for (const Block& b : blocks) {
        const float yaw = glm::radians(b.yaw);
        const glm::vec2 forward(std::sin(yaw), std::cos(yaw)), right(forward.y, -forward.x);
        const glm::vec2 centre(b.centre.x, b.centre.z), half(b.size.x * 0.5f, b.size.z * 0.5f);
        const float reach = glm::length(half);
        // The loops cover the square around the block's turning circle, cut to the grid; the test
        // inside then drops cells the turned block does not cover.
        const int x0 = std::max(0, static_cast<int>((centre.x - reach - low.x) / cellSize));
        const int x1 =
            std::min(footprint._width - 1, static_cast<int>((centre.x + reach - low.x) / cellSize));
        const int z0 = std::max(0, static_cast<int>((centre.y - reach - low.y) / cellSize));
        const int z1 =
            std::min(footprint._depth - 1, static_cast<int>((centre.y + reach - low.y) / cellSize));
        const float blockTop = b.centre.y + b.size.y * 0.5f;
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) {
                // The cell centre relative to the block, measured along the block's own axes, so a
                // turned block needs only two dot products.
                const glm::vec2 p = low + (glm::vec2(x, z) + 0.5f) * cellSize - centre;
                if (std::abs(glm::dot(p, right)) > half.x || std::abs(glm::dot(p, forward)) > half.y)
                    continue;
                float& t = top[static_cast<std::size_t>(z * footprint._width + x)];
                // Taking the maximum makes the result independent of block order: a crate wins
                // over the floor beneath it whichever comes first.
                t = std::max(t, blockTop);
            }
    }
    for (std::size_t i = 0; i < top.size(); ++i) {
        const float above = top[i] - floorTop;
        Ground& g = footprint._cells[i].ground;
        // Checked first, since the untouched start value of -1e9 would otherwise pass as floor.
        if (top[i] < -1e8f)
            g = Ground::outside;
        else if (above <= kFloorBand)
            g = Ground::floor;
        else
            g = above <= kLowCover ? Ground::low : Ground::tall;
    }
    // Edges: a cell beside one of another kind (off the grid counts as outside).
    const auto groundAt = [&](int x, int z) {
        if (x < 0 || z < 0 || x >= footprint._width || z >= footprint._depth) return Ground::outside;
        return footprint._cells[static_cast<std::size_t>(z * footprint._width + x)].ground;
    };
    for (int z = 0; z < footprint._depth; ++z)
        for (int x = 0; x < footprint._width; ++x) {
            const Ground g = groundAt(x, z);
            // Outside cells are never edges, so the arena's border is marked on its inner side
            // alone, while a border between floor and cover marks the cells on both sides.
            footprint._cells[static_cast<std::size_t>(z * footprint._width + x)].edge =
                g != Ground::outside && (groundAt(x - 1, z) != g || groundAt(x + 1, z) != g ||
                                         groundAt(x, z - 1) != g || groundAt(x, z + 1) != g);
        }
    return footprint;
}

}  // namespace zt
