#pragma once
// What the server needs to know of the game's guns to judge damage calls: each gun's hit damage, head-shot
// factor and time between shots, by catalogue number, read from the game's own weapon catalogue
// (content/weapons/weapons.json), which every member ships. A gun's catalogue number is its place in
// assault rifles + sniper rifles + SMGs + shotguns, each in file order.
#include "platform/core/Result.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zt::server {

struct GunFigures {
    struct Gun {
        int damage = 0;
        float headShotMultiplier = 1;
        float fireRate = 0.1f;  ///< seconds between two shots
        /// The most one hit of it can deal (network/contract/GunHit.h, as the game's guns reckon it).
        int mostDamageOfOneHit() const;
    };
    std::vector<Gun> guns;

    /// The most one hit of any gun deals.
    int strongestHit() const;

    static Result<GunFigures> parse(std::string_view text, const std::string& source);
    static Result<GunFigures> load(const std::filesystem::path& file);
    /// The catalogue the game's content holds.
    static std::filesystem::path defaultFile();
};

}  // namespace zt::server
