#pragma once
// An arena as data: what content/maps/*.json holds once it has been read and checked. The format is
// described in content/maps/README.md.
#include <array>
#include <cstdint>
#include <filesystem>
#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "match/ArenaBlock.h"
#include "platform/core/Result.h"

namespace zt {

struct ArenaBlockData {
    std::string name;
    ArenaBlock::Shape shape = ArenaBlock::Shape::box;
    glm::vec3 position{0};  ///< centre of the bounding box
    glm::vec3 size{1};
    float yaw = 0;  ///< degrees about +Y
    glm::vec4 color{1};
};

struct ArenaCrateData {
    glm::vec3 position{0};
    glm::vec3 size{1};
    float yaw = 0;
    float mass = 3;
    glm::vec4 color{1};
};

struct ArenaData {
    enum class Kind { arena, backdrop };

    Kind kind = Kind::arena;
    std::string name;
    std::vector<ArenaBlockData> blocks;
    std::vector<ArenaCrateData> crates;
    /// Per team (0 Blue, 1 Red). Empty for a backdrop.
    std::array<std::vector<glm::vec3>, 2> spawnPoints;
    std::vector<glm::vec3> mainWaypoints;
    std::vector<glm::vec3> rareWaypoints;
    glm::vec3 cameraPosition{0, 30, -30};
    glm::vec3 cameraLookAt{0};
    /// Hash of the file's bytes: keys the navigation-mesh cache.
    uint64_t contentHash = 0;
};

/// Reads and checks a map file. A failure names the file and the field
/// ("content/maps/arena1.json: blocks[3].size: ...").
Result<ArenaData> loadArenaFile(const std::filesystem::path& file);
/// The same on text already in memory; `fileName` names it in messages.
Result<ArenaData> parseArena(std::string_view text, std::string_view fileName);

}  // namespace zt
