/*
 * Reads the weapon catalogue into one flat list of guns, where a gun's place is its number.
 * Loading takes in the whole file and passes the text to the parser, which returns at least one
 * gun or fails with the source's name and a reason. One bad entry fails the whole catalogue, as
 * skipping it would shift the numbers of the guns after it.
 */
#include "rules/GunFigures.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "network/contract/GunHit.h"
#include "platform/core/Paths.h"

namespace zt::server {

namespace {

/// The catalogue's lists in catalogue order.
constexpr const char* kCategories[] = {"assaultRifles", "sniperRifles", "smg", "shotguns"};

}  // namespace

int GunFigures::Gun::mostDamageOfOneHit() const {
    return zt::mostDamageOfOneHit(damage, headShotMultiplier);
}

int GunFigures::strongestHit() const {
    int most = 0;
    for (const Gun& gun : guns)
        most = std::max(most, gun.mostDamageOfOneHit());
    return most;
}

Result<GunFigures> GunFigures::parse(std::string_view text, const std::string& source) {
    using R = Result<GunFigures>;
    // With exceptions off, malformed text gives a discarded value, which is not an object and so
    // fails on the next line.
    const nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
    if (!document.is_object()) return R::failure(source + ": not a JSON object");
    GunFigures figures;
    // The order is that of kCategories, not of the file: after 3 assault rifles, numbered 0 to 2,
    // the first sniper rifle is 3.
    for (const char* category : kCategories) {
        const auto list = document.find(category);
        if (list == document.end() || !list->is_array())
            return R::failure(fmt::format("{}: \"{}\" must be a list of guns", source, category));
        for (const nlohmann::json& entry : *list) {
            // Gives null for a missing key, a value that is not a number or an entry that is not
            // an object, so one test below covers them.
            const auto number = [&](const char* key) -> const nlohmann::json* {
                const auto it = entry.is_object() ? entry.find(key) : entry.end();
                return entry.is_object() && it != entry.end() && it->is_number() ? &*it : nullptr;
            };
            const nlohmann::json* damage = number("damage");
            const nlohmann::json* multiplier = number("headShotMultiplier");
            const nlohmann::json* fireRate = number("fireRate");
            if (!damage || !multiplier || !fireRate || damage->get<double>() < 0 ||
                !(fireRate->get<double>() > 0))
                return R::failure(fmt::format(
                    "{}: gun {} of \"{}\" needs a damage, a head-shot multiplier and a fire rate above 0",
                    source, figures.guns.size(), category));
            Gun gun;
            // A fractional damage is cut toward zero: 12.9 becomes 12.
            gun.damage = damage->get<int>();
            gun.headShotMultiplier = multiplier->get<float>();
            gun.fireRate = fireRate->get<float>();
            figures.guns.push_back(gun);
        }
    }
    if (figures.guns.empty()) return R::failure(source + ": the catalogue holds no guns");
    return figures;
}

Result<GunFigures> GunFigures::load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return Result<GunFigures>::failure(file.string() + ": cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    return parse(text.str(), file.string());
}

std::filesystem::path GunFigures::defaultFile() {
    return paths::content("weapons/weapons.json");
}

}  // namespace zt::server
