// The catalogue file: the shipped one loads, and a bad entry stops the load with a message that names
// the gun and the field.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "weapons/WeaponCatalogue.h"

namespace zt {
namespace {

using nlohmann::json;

// A complete entry that the parser accepts. The failing cases each start from it and change one
// thing, so an error can be traced to that change. A field added to or dropped from the format has
// to be changed here too, as both missing and unknown fields are rejected.
json validGun(const std::string& name) {
    return {{"weaponName", name},
            {"weaponIcon", "model"},
            {"damage", 30},
            {"magazine", 30},
            {"reloadDuration", 2.0},
            {"aimZoom", 1.5},
            {"hasSniperCrosshair", false},
            {"chargeShotWeapon", false},
            {"spread", 0.01},
            {"recoil", 1.0},
            {"headShotMultiplier", 1.5},
            {"fireRate", 0.1},
            {"range", 80},
            {"shotSound", "shot_assault"},
            {"startReloadSound", "reload_start"},
            {"endReloadSound", "reload_end"},
            {"animationSetFP", "rifle"},
            {"animationSetTP", "rifle"},
            {"model", {{"base", "AssaultRifle"}}}};
}

// The three other categories are present but empty, because leaving one out is an error of its
// own. The explicit json::array calls keep the braces from being read as something other than a
// list, and the gun ends up at assaultRifles[0].
json catalogueWith(const json& gun) {
    return {{"assaultRifles", json::array({gun})},
            {"sniperRifles", json::array()},
            {"smg", json::array()},
            {"shotguns", json::array()}};
}

TEST(WeaponCatalogueTest, ShippedCatalogueHasTwoGunsOfEveryCategory) {
    auto catalogue = WeaponCatalogue::load(WeaponCatalogue::defaultFile());
    // Asserted because the loop below reads the catalogue; on failure the loader's own message is
    // printed.
    ASSERT_TRUE(catalogue) << catalogue.error();
    for (WeaponCategory c : {WeaponCategory::assaultRifle, WeaponCategory::sniperRifle, WeaponCategory::smg,
                             WeaponCategory::shotgun})
        EXPECT_GE(catalogue->category(c).size(), 2u) << categoryKey(c);
}

TEST(WeaponCatalogueTest, AValidEntryReadsEveryField) {
    json gun = validGun("Warden");
    // A sound may be given as a plain name, as in validGun, or as an object with a clip and a
    // pitch. This covers the object form.
    gun["shotSound"] = {{"clip", "shot_assault"}, {"pitch", 0.9}};
    auto catalogue = WeaponCatalogue::parse(catalogueWith(gun), "test.json");
    ASSERT_TRUE(catalogue) << catalogue.error();
    const WeaponEntry& e = catalogue->entries.at(0);
    EXPECT_EQ(e.weaponName, "Warden");
    EXPECT_EQ(e.damage, 30);
    EXPECT_FLOAT_EQ(e.reloadDuration, 2.0f);
    EXPECT_FLOAT_EQ(e.shotSound.pitch, 0.9f);
    EXPECT_EQ(e.model.base, GunCategory::assaultRifle);
}

struct BadField {
    const char* field;
    // A nullptr in the table becomes a JSON null, which the test takes as the order to erase the
    // field, so a field that is present but null is not tried here.
    json value;  // null: the field is removed
    const char* expected;
};

class WeaponCatalogueBadEntryTest : public ::testing::TestWithParam<BadField> {};

TEST_P(WeaponCatalogueBadEntryTest, NamesTheGunAndTheField) {
    const BadField& bad = GetParam();
    json gun = validGun("Warden");
    if (bad.value.is_null())
        gun.erase(bad.field);
    else
        gun[bad.field] = bad.value;
    // The text "test.json" only labels the messages; the document is passed in memory and no such
    // file is read.
    auto catalogue = WeaponCatalogue::parse(catalogueWith(gun), "test.json");
    ASSERT_FALSE(catalogue);
    EXPECT_NE(catalogue.error().find("gun \"Warden\""), std::string::npos) << catalogue.error();
    EXPECT_NE(catalogue.error().find(std::string("field \"") + bad.field), std::string::npos)
        << catalogue.error();
    EXPECT_NE(catalogue.error().find(bad.expected), std::string::npos) << catalogue.error();
}

// Values of the wrong kind are refused, not converted: 12.5 is not rounded and 1 is not taken as
// true. The "fireRat" row adds a field while the correct "fireRate" stays, so the complaint is
// about the extra one. In the last row 999999 is itself under the 1000000 of the message, but
// times the valid gun's damage of 30 it makes 29999970.
INSTANTIATE_TEST_SUITE_P(
    Fields, WeaponCatalogueBadEntryTest,
    ::testing::Values(BadField{"reloadDuration", 0, "above 0"},
                      BadField{"reloadDuration", nullptr, "missing"}, BadField{"damage", 0, "from 1"},
                      BadField{"damage", 12.5, "whole number"},
                      BadField{"magazine", "thirty", "whole number"}, BadField{"fireRate", -0.1, "above 0"},
                      BadField{"range", 0, "above 0"}, BadField{"aimZoom", 0.5, "at least 1"},
                      BadField{"spread", 0, "above 0"}, BadField{"headShotMultiplier", 0, "above 0"},
                      BadField{"hasSniperCrosshair", 1, "true or false"},
                      BadField{"shotSound", "shot_laser", "no sound is called \"shot_laser\""},
                      BadField{"animationSetTP", "pistol", "no animation set is called \"pistol\""},
                      BadField{"weaponIcon", "icon.bmp", ".png"},
                      BadField{"model", json{{"base", "Cannon"}}, "Cannon"},
                      BadField{"fireRat", 0.1, "unknown field"},
                      // Above 0 as written, 0 as the float the game keeps (the fire rate divides).
                      BadField{"fireRate", 1e-50, "above 0"}, BadField{"spread", 1e-46, "above 0"},
                      // Damage x head-shot multiplier past int's range.
                      BadField{"headShotMultiplier", 999999.0, "at most 1000000"}));

TEST(WeaponCatalogueTest, FileLevelProblemsAreReported) {
    struct Case {
        json document;
        const char* expected;
    };
    json twoSame = catalogueWith(validGun("Twin"));
    // The twin goes into a different category, so the check shows that names must be unique over
    // the whole file and not just within one list.
    twoSame["smg"].push_back(validGun("Twin"));
    json missingCategory = catalogueWith(validGun("A"));
    missingCategory.erase("shotguns");
    json unknownCategory = catalogueWith(validGun("A"));
    unknownCategory["pistols"] = json::array();
    // One empty category is allowed, but four empty ones are not, hence the "holds no guns" case.
    // The last case puts an array where a gun belongs, so there is no name to quote and the
    // message gives the category and index instead.
    const Case cases[] = {
        {json::array(), "must be an object"},
        {missingCategory, "category \"shotguns\" missing"},
        {unknownCategory, "unknown category \"pistols\""},
        {twoSame, "another gun has this name"},
        {{{"assaultRifles", json::array()},
          {"sniperRifles", json::array()},
          {"smg", json::array()},
          {"shotguns", json::array()}},
         "holds no guns"},
        {catalogueWith(json::array()), "assaultRifles[0]: each gun must be an object"},
    };
    for (const Case& c : cases) {
        auto catalogue = WeaponCatalogue::parse(c.document, "test.json");
        ASSERT_FALSE(catalogue) << c.expected;
        EXPECT_NE(catalogue.error().find(c.expected), std::string::npos) << catalogue.error();
        // Searching backwards from position 0 can only match at the very start, so this requires
        // the message to begin with the file's label.
        EXPECT_EQ(catalogue.error().rfind("test.json", 0), 0u) << catalogue.error();
    }
    // Text that is not JSON and a path that does not exist must both come back as a failed result,
    // not as an exception.
    EXPECT_FALSE(WeaponCatalogue::parseText("{ not json", "test.json"));
    EXPECT_FALSE(WeaponCatalogue::load("/nonexistent/weapons.json"));
}

}  // namespace
}  // namespace zt
