// A fighter's gun set: building and binding guns to the rig, one active gun with its animation set, a
// picked gun replacing the set and being announced, refilled magazines, and the catalogue component.
#include "support/LogCapture.h"
#include "weapons/WeaponPickSender.h"
#include "weapons/WeaponTestWorld.h"
#include "weapons/WeaponsPrefabs.h"

namespace zt::test {
namespace {

/// Stands in for the scene's match-event component: records what would go to the room.
class RecordingPickSender : public Component, public WeaponPickSender {
  public:
    // Pairs hold the weapon index first and the character id second; the announcement test
    // compares against that order.
    std::vector<std::pair<int, int>> sent;
    void sendInitializeWeapon(int weaponIndex, int characterID) override {
        sent.emplace_back(weaponIndex, characterID);
    }
};

class WeaponsManagerTest : public WeaponTestWorld {
  protected:
    // Builds five guns and registers them as one catalogue. The order of `guns` matches the order
    // in which the categories are joined, so guns[i] has catalogue index i: A1 is 0, S1 is 2, G1
    // is 4. Tests rely on this when they expect an index.
    WeaponsManagerTest() {
        for (const char* name : {"A1", "A2", "S1", "M1", "G1"}) {
            WeaponDefinition d = testGunValues(name);
            // The size is read before the push, so damage runs 10, 20, 30, 40, 50 from A1 to G1.
            // The logged table "50 10" in the second-catalogue test depends on these values.
            d.damage = 10 + static_cast<int>(guns.size()) * 10;
            guns.push_back(testGun(d));
        }
        WeaponsPrefabs::create({guns[0], guns[1]}, {guns[2]}, {guns[3]}, {guns[4]});
    }
    // The instance is static and outlives the fixture, so it is cleared here; otherwise the next
    // test's catalogue could be taken for a second one.
    ~WeaponsManagerTest() override { WeaponsPrefabs::instance.reset(); }

    std::vector<WeaponTemplate> guns;
};

TEST_F(WeaponsManagerTest, GunsAreBuiltUnderTheHandWithSlotZeroActive) {
    Fighter f = spawn({.layer = layers::character, .guns = {guns[0], guns[1], guns[2]}});
    engine.step();
    ASSERT_EQ(f.weapons->weapons.size(), 3u);
    GameObject* hand = f.bone("Spine/Hand");
    for (std::size_t i = 0; i < 3; ++i) {
        GameObject* g = f.weapons->weapons[i].get();
        EXPECT_EQ(g->parent(), hand);
        EXPECT_EQ(g->layer(), layers::character);  // the gun's own object takes the fighter's layer
        EXPECT_EQ(g->activeSelf(), i == 0);
        EXPECT_TRUE(g->getComponent<Weapon>()->noUI);
        EXPECT_TRUE(g->getComponent<Weapon>()->animTP);
    }
    EXPECT_EQ(f.gun(), f.weapons->weapons[0]->getComponent<Weapon>());
    EXPECT_EQ(f.animator->animationSet(), f.gun()->animationSetTP);
}

// Two fighters hold the same guns and differ in animTP, so the same selection must yield the
// third-person set on one and the first-person set on the other. No engine step runs between
// selecting and checking: the swap has to be complete when selectWeapon returns.
TEST_F(WeaponsManagerTest, SelectingAGunSwapsTheAnimationSetForTheView) {
    Fighter body = spawn({.guns = {guns[0], guns[1]}, .animTP = true}, "Body");
    Fighter arms = spawn({.layer = layers::player,
                          .type = CharacterType::player,
                          .guns = {guns[0], guns[1]},
                          .noUI = false,
                          .animTP = false},
                         "Arms");
    body.weapons->selectWeapon(1);
    arms.weapons->selectWeapon(1);
    EXPECT_FALSE(body.weapons->weapons[0]->activeSelf());
    EXPECT_TRUE(body.weapons->weapons[1]->activeSelf());
    EXPECT_EQ(body.animator->animationSet()->name(), "A2.tp");
    EXPECT_EQ(arms.animator->animationSet()->name(), "A2.fp");
}

// With a two-bone gun mesh, entry 0 binds to the rig's Gun bone and entry 1 to its Mag bone. A rig
// without a Mag bone still gets a list of two, with the second entry left unset, so the bone list
// keeps matching the mesh.
TEST_F(WeaponsManagerTest, GunMeshesBindToTheRigsGunAndMagBones) {
    Fighter withMag = spawn({.guns = {guns[0]}}, "WithMag");
    Fighter withoutMag = spawn({.guns = {guns[0]}, .withMag = false}, "WithoutMag");
    auto* mesh = withMag.weapons->weapons[0]->getComponent<SkinnedMeshRenderer>();
    ASSERT_EQ(mesh->bones().size(), 2u);
    EXPECT_EQ(mesh->bones()[0].get(), withMag.bone("Spine/Hand/Gun"));
    EXPECT_EQ(mesh->bones()[1].get(), withMag.bone("Spine/Hand/Gun/Mag"));
    EXPECT_EQ(mesh->rootBone(), withMag.rig->rootBone());

    auto* bare = withoutMag.weapons->weapons[0]->getComponent<SkinnedMeshRenderer>();
    ASSERT_EQ(bare->bones().size(), 2u);
    EXPECT_EQ(bare->bones()[0].get(), withoutMag.bone("Spine/Hand/Gun"));
    EXPECT_FALSE(bare->bones()[1].wasSet());
}

// Gun and Mag go into the last two of the mesh's entries, whatever its size: with four bind poses
// these are 2 and 3, and 0 and 1 stay unset.
TEST_F(WeaponsManagerTest, ALaterBoneOfTheSameNameWinsAndOtherEntriesStayEmpty) {
    ConstructionScope scope;
    GameObject* a = GameObject::create("Gun");
    GameObject* b = GameObject::create("Gun");
    GameObject* m = GameObject::create("Mag");
    auto mesh = std::make_shared<Mesh>("FourBoneGun");
    // The number of bind poses, not the number of rig bones, decides how long the gun's bone list
    // becomes: four here, against three on the rig.
    mesh->bindposes.assign(4, glm::mat4(1));
    GameObject* holder = GameObject::create("Holder");
    auto* gun = holder->addComponent<SkinnedMeshRenderer>(mesh, makeLitMaterial("g"));
    auto* rig = holder->addComponent<SkinnedMeshRenderer>(std::make_shared<Mesh>(), makeLitMaterial("r"));
    // Mag comes first so that the result cannot simply follow the rig's order, and b comes after a
    // so that the later Gun is the one expected.
    rig->bones({m, a, b});
    WeaponsManager::rebindToRig(*gun, *rig);
    ASSERT_EQ(gun->bones().size(), 4u);
    EXPECT_FALSE(gun->bones()[0].wasSet());
    EXPECT_FALSE(gun->bones()[1].wasSet());
    EXPECT_EQ(gun->bones()[2].get(), b);
    EXPECT_EQ(gun->bones()[3].get(), m);
}

TEST_F(WeaponsManagerTest, APickIsAnnouncedOnceForOwnFightersAndNeverForCopiesOrDisplays) {
    auto* sender = GameObject::create("Network")->addComponent<RecordingPickSender>();
    struct Case {
        CharacterType type;
        bool announced;
    };
    int id = 900;
    for (const Case& c :
         {Case{CharacterType::humanAI, true}, Case{CharacterType::player, true},
          Case{CharacterType::inactiveThirdPerson, false}, Case{CharacterType::fakeCharacter, false}}) {
        // Cleared before the spawn, not after it, so an announcement made while the starting guns
        // are built would also fail the case.
        sender->sent.clear();
        Fighter f = spawn({.type = c.type, .guns = {guns[0], guns[1]}});
        // The id is set after spawning, so the announcement must carry the id as it stands at the
        // time of the pick: 901 for the first case, 902 for the second.
        f.character->id = ++id;
        // M1 is not among the starting guns. It is the first of its own category but comes after
        // A1, A2 and S1 in the joined catalogue, hence the expected index 3.
        f.weapons->initializeWeapon(guns[3]);
        ASSERT_EQ(f.weapons->weapons.size(), 1u);
        EXPECT_EQ(f.gun()->weaponName, "M1");
        EXPECT_TRUE(f.weapons->weapons[0]->activeSelf());
        if (c.announced) {
            ASSERT_EQ(sender->sent.size(), 1u);
            EXPECT_EQ(sender->sent[0], std::make_pair(3, id));  // its number in the joined catalogue
        } else {
            EXPECT_TRUE(sender->sent.empty());
        }
    }
}

TEST_F(WeaponsManagerTest, PickingReplacesTheWholeSet) {
    Fighter f = spawn({.guns = {guns[0], guns[1], guns[2]}});
    // The handles are copied because the pick replaces the fighter's list; the copies let the test
    // follow the old guns until they are destroyed.
    std::vector<Handle<GameObject>> old = f.weapons->weapons;
    f.weapons->initializeWeapon(guns[4]);
    for (const auto& g : old)
        EXPECT_FALSE(g->activeSelf());  // out of play at once
    engine.step();
    for (const auto& g : old)
        EXPECT_FALSE(g);  // and gone at the end of the frame
    EXPECT_EQ(f.gun()->weaponName, "G1");
    // Counts guns under the hand bone instead of in the weapons list, so an old gun dropped from
    // the list but still attached would be noticed.
    EXPECT_EQ(f.bone("Spine/Hand")->getComponentsInChildren<Weapon>(true).size(), 1u);
}

TEST_F(WeaponsManagerTest, DisplayFightersGunsDrawWithoutTheDissolve) {
    Fighter f = spawn({.type = CharacterType::fakeCharacter, .guns = {guns[0]}});
    // Checks a gun that arrived through a pick, not one from the starting set.
    f.weapons->initializeWeapon(guns[1]);
    for (MeshRenderer* r : f.weapons->weapons[0]->getComponentsInChildren<MeshRenderer>(true))
        EXPECT_EQ(r->material().getFloat("_ClipIntensity", 1.0f), 0.0f);
    Fighter bot = spawn({.guns = {guns[0]}}, "Bot");
    EXPECT_EQ(
        bot.weapons->weapons[0]->getComponent<MeshRenderer>()->material().getFloat("_ClipIntensity", 1.0f),
        1.0f);
}

TEST_F(WeaponsManagerTest, ReinitAmmosFillsInactiveGunsToo) {
    Fighter f = spawn({.guns = {guns[0], guns[1]}});
    engine.step();
    Weapon* idle = f.weapons->weapons[1]->getComponent<Weapon>();
    EXPECT_EQ(idle->currentAmmo(), 0);  // never selected yet
    // Lowers the active gun below its magazine of 10, so that both guns need the refill: one from
    // 2, the other from 0.
    f.gun()->currentAmmo(2);
    f.weapons->reinitAmmos();
    EXPECT_EQ(idle->currentAmmo(), 10);
    EXPECT_EQ(f.gun()->currentAmmo(), 10);
}

TEST_F(WeaponsManagerTest, TheCatalogueJoinsItsCategoriesInOrder) {
    WeaponsPrefabs* catalogue = WeaponsPrefabs::instance.get();
    ASSERT_TRUE(catalogue);
    ASSERT_EQ(catalogue->allWeapons.size(), 5u);
    for (std::size_t i = 0; i < guns.size(); ++i) {
        EXPECT_EQ(catalogue->allWeapons[i], guns[i]);
        EXPECT_EQ(catalogue->indexOf(guns[i]), static_cast<int>(i));
    }
    // A gun built separately and never put in the catalogue has no index, which is reported as -1.
    EXPECT_EQ(catalogue->indexOf(testGun(testGunValues("Stranger"))), -1);
    EXPECT_EQ(catalogue->gameObject()->scene(), &World::current().persistentScene());
}

TEST_F(WeaponsManagerTest, ASecondCatalogueRemovesItselfAndTheFirstStays) {
    WeaponsPrefabs* first = WeaponsPrefabs::instance.get();
    // Capture starts after the fixture has made the first catalogue, so the four expected lines
    // come from the second one alone.
    LogCapture log;
    // This catalogue holds just G1, with damage 50. If it had computed its own tables, the first
    // line would read "50 50" instead of "50 10".
    Handle<GameObject> second = WeaponsPrefabs::create({guns[4]}, {}, {}, {});
    // The duplicate's removal is checked after a step, once the frame has run and its handle has
    // gone empty.
    engine.step();
    EXPECT_FALSE(second);
    EXPECT_EQ(WeaponsPrefabs::instance.get(), first);
    EXPECT_EQ(first->allWeapons.size(), 5u);
    // Both still report the first catalogue's tables: largest, then smallest.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"50 10", "0.1 0.1", "0.01 0.01", "10 10"}));
}

TEST(WeaponTablesTest, SmallestAndLargestOverTheCatalogue) {
    auto gun = [](int damage, float fireRate, float spread, int magazine) {
        auto d = std::make_shared<WeaponDefinition>();
        d->damage = damage;
        d->fireRate = fireRate;
        d->spread = spread;
        d->magazine = magazine;
        // The template reference stays empty because the tables are worked out from the
        // definition's numbers.
        return WeaponTemplate{TemplateRef{}, d};
    };
    struct Case {
        std::vector<WeaponTemplate> guns;
        // Each pair is smallest first, then largest, the reverse of the order in which the log
        // prints them.
        WeaponsPrefabs::MinMax damage, fireRate, spread, magazine;
    };
    // In the first case the extremes come from different guns: the third has the highest damage
    // and lowest fire rate, the second the highest fire rate and lowest spread. A single gun gives
    // equal ends. An empty list gives 999 and 0, so code reading the tables cannot assume that the
    // smallest is below the largest.
    const Case cases[] = {
        {{gun(20, 0.1f, 0.02f, 30), gun(35, 0.9f, 0.001f, 5), gun(100, 0.06f, 0.05f, 40)},
         {20, 100},
         {0.06f, 0.9f},
         {0.001f, 0.05f},
         {5, 40}},
        {{gun(35, 0.2f, 0.01f, 8)}, {35, 35}, {0.2f, 0.2f}, {0.01f, 0.01f}, {8, 8}},
        {{}, {999, 0}, {999, 0}, {999, 0}, {999, 0}},
    };
    for (const Case& c : cases) {
        const auto t = WeaponsPrefabs::computeTables(c.guns);
        EXPECT_EQ(t.damage, c.damage);
        EXPECT_EQ(t.fireRate, c.fireRate);
        EXPECT_EQ(t.spread, c.spread);
        EXPECT_EQ(t.magazine, c.magazine);
    }
}

// Runs without the fixture, on its own engine, and loads the real catalogue from the default path.
TEST(WeaponCatalogueLoadTest, TheShippedCatalogueBecomesTheLiveOneWithItsFourLines) {
    Engine engine({.headless = true, .seed = 7, .memoryPrefs = true});
    LogCapture log;
    GameObject* object = loadWeaponsPrefabs();
    // On failure, prints the last captured log line as a hint to the cause.
    ASSERT_TRUE(object) << (log.lines.empty() ? "" : log.lines.back());
    WeaponsPrefabs* catalogue = WeaponsPrefabs::instance.get();
    ASSERT_TRUE(catalogue);
    // A lower bound, so adding guns to the shipped data does not break the test.
    EXPECT_GE(catalogue->allWeapons.size(), 8u);
    ASSERT_EQ(log.lines.size(), 4u);
    // Index 1 is the largest and index 0 the smallest, so the expected line is built from the live
    // table and holds when the shipped damage values change.
    EXPECT_EQ(log.lines[0], fmt::format("{} {}", WeaponsPrefabs::damage[1], WeaponsPrefabs::damage[0]));
    for (const WeaponTemplate& t : catalogue->allWeapons) {
        EXPECT_GT(t.weapon->reloadDuration, 0.0f);
        EXPECT_TRUE(t.weapon->weaponIcon);
        EXPECT_TRUE(t.weapon->shotSound);
        EXPECT_TRUE(t.weapon->animationSetFP && t.weapon->animationSetTP);
    }
    // No fixture clears the static instance here, and the bad-file test expects to find none.
    WeaponsPrefabs::instance.reset();
}

// A file that cannot be read must yield a null object, leave the instance empty and produce
// exactly one warning that gives the reason.
TEST(WeaponCatalogueLoadTest, ABadFileLeavesNoCatalogueAndSaysWhy) {
    Engine engine({.headless = true, .seed = 7, .memoryPrefs = true});
    LogCapture log;
    EXPECT_EQ(loadWeaponsPrefabs("/nonexistent/weapons.json"), nullptr);
    EXPECT_FALSE(WeaponsPrefabs::instance);
    ASSERT_EQ(log.warnings.size(), 1u);
    EXPECT_NE(log.warnings[0].find("cannot be read"), std::string::npos);
}

}  // namespace
}  // namespace zt::test
