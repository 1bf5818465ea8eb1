#pragma once
// The arena seen from above as the radar draws it: a grid of cells over the floor, each the kind of
// ground at its centre (off the arena, open floor, low cover, tall walls and platforms) and whether it
// lies on an edge between two kinds. Made once per map from the scene's arena blocks.
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

namespace zt {

class ArenaFootprint {
  public:
    enum class Ground : uint8_t { outside, floor, low, tall };

    /// Cells of `cellSize` metres over the blocks of the loaded scene (all of them, the floor being the
    /// widest). Empty when the scene has no arena blocks.
    static ArenaFootprint fromScene(float cellSize = 0.25f);

    struct Block {
        glm::vec3 centre;  ///< of the bounding box, world
        glm::vec3 size;
        float yaw = 0;  ///< degrees about +Y
    };
    /// The same from a list of blocks (the widest is the floor).
    static ArenaFootprint fromBlocks(const std::vector<Block>& blocks, float cellSize = 0.25f);

    struct Cell {
        Ground ground = Ground::outside;
        /// The cell borders a cell of another kind.
        bool edge = false;
    };

    bool empty() const { return _cells.empty(); }
    /// The cell at a world point (x, z); off the grid, an outside cell that is no edge.
    Cell at(glm::vec2 xz) const {
        const glm::vec2 c = (xz - _origin) * _cellsPerMetre;
        if (!(c.x >= 0 && c.y >= 0)) return {};  // also a NaN
        const int x = static_cast<int>(c.x), z = static_cast<int>(c.y);
        if (x >= _width || z >= _depth) return {};
        return _cells[static_cast<std::size_t>(z * _width + x)];
    }
    Ground ground(glm::vec2 xz) const { return at(xz).ground; }
    bool edge(glm::vec2 xz) const { return at(xz).edge; }

  private:
    glm::vec2 _origin{0};  ///< world (x, z) of the grid's corner
    float _cellsPerMetre = 1;
    int _width = 0, _depth = 0;
    std::vector<Cell> _cells;
};

}  // namespace zt
