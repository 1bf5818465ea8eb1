#pragma once
// The weapon catalogue file (content/weapons/weapons.json; its schema is in the README beside it):
// reading, checking and resolving. A bad entry stops the whole load with one message that names the
// file, the gun and the field, so a typo never ships a half-armed catalogue.
#include <filesystem>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Result.h"
#include "weapons/WeaponDefinition.h"

namespace zt {

/// The names an entry may use for its sounds and animation sets.
struct CatalogueVocabulary {
    std::vector<std::string> sounds;
    std::vector<std::string> animationSets;
    /// The synthesised sounds and the gun animation sets the game has.
    static CatalogueVocabulary standard();
};

class WeaponCatalogue {
  public:
    /// Every gun in catalogue order: assault rifles, sniper rifles, SMGs, shotguns, each in file order.
    std::vector<WeaponEntry> entries;
    /// The folder of the file it came from (icon paths are relative to it).
    std::filesystem::path baseDir;

    std::vector<const WeaponEntry*> category(WeaponCategory c) const;

    /// Checks a parsed document. `source` names it in messages.
    static Result<WeaponCatalogue> parse(
        const nlohmann::json& document, const std::string& source,
        const CatalogueVocabulary& vocabulary = CatalogueVocabulary::standard());
    static Result<WeaponCatalogue> parseText(
        std::string_view text, const std::string& source,
        const CatalogueVocabulary& vocabulary = CatalogueVocabulary::standard());
    static Result<WeaponCatalogue> load(
        const std::filesystem::path& file,
        const CatalogueVocabulary& vocabulary = CatalogueVocabulary::standard());
    /// content/weapons/weapons.json.
    static std::filesystem::path defaultFile();

    /// The entry with its sounds, animation sets, icon and mesh made. Fails only on an icon file that
    /// cannot be read.
    Result<WeaponDefinition> resolve(const WeaponEntry& entry) const;
};

}  // namespace zt
