// The server reads the guns' figures from the same catalogue file as the game, with a reader of its own
// (it links none of the game): both must find the same guns in the same order with the same hits, or the
// server would refuse honest damage or let too much through.
#include <gtest/gtest.h>

#include "rules/GunFigures.h"
#include "weapons/WeaponCatalogue.h"

namespace zt {
namespace {

TEST(ServerGunFigures, MatchTheGamesCatalogueGunForGun) {
    const Result<WeaponCatalogue> catalogue = WeaponCatalogue::load(WeaponCatalogue::defaultFile());
    ASSERT_TRUE(catalogue) << catalogue.error();
    const Result<server::GunFigures> figures = server::GunFigures::load(server::GunFigures::defaultFile());
    ASSERT_TRUE(figures) << figures.error();
    ASSERT_EQ(figures->guns.size(), catalogue->entries.size());
    for (std::size_t i = 0; i < figures->guns.size(); ++i) {
        const WeaponEntry& game = catalogue->entries[i];
        const server::GunFigures::Gun& seen = figures->guns[i];
        SCOPED_TRACE(game.weaponName);
        EXPECT_EQ(seen.mostDamageOfOneHit(), game.mostDamageOfOneHit());
        EXPECT_FLOAT_EQ(seen.fireRate, game.fireRate);
    }
}

TEST(ServerGunFigures, AFileWithoutTheFiguresIsRefusedWithTheGunNamed) {
    const struct {
        const char* text;
        const char* says;
    } cases[] = {
        {"not json", "not a JSON object"},
        {R"({"assaultRifles": []})", "\"sniperRifles\" must be a list of guns"},
        {R"({"assaultRifles": [{"damage": 10, "headShotMultiplier": 2}], "sniperRifles": [], "smg": [],
             "shotguns": []})",
         "gun 0 of \"assaultRifles\" needs a damage, a head-shot multiplier and a fire rate above 0"},
        {R"({"assaultRifles": [], "sniperRifles": [], "smg": [], "shotguns": []})", "holds no guns"},
    };
    for (const auto& c : cases) {
        const Result<server::GunFigures> figures = server::GunFigures::parse(c.text, "w.json");
        ASSERT_FALSE(figures) << c.text;
        EXPECT_NE(figures.error().find(c.says), std::string::npos) << figures.error();
    }
}

}  // namespace
}  // namespace zt
