// Every gun of the shipped catalogue in the hands of the game's own fighter body: it binds to the rig,
// fires at its rate through the body's animator, kills a fighter standing within its range, and is
// reloaded by the body's one-frame reload request through the "Reload" state; and it fires and kills
// exactly as fast at 30 fps as the catalogue's README says.
#include <fstream>
#include <map>
#include <sstream>

#include "network/bodies/ThirdPersonManager.h"
#include "platform/anim/models/CharacterModels.h"
#include "weapons/WeaponTestWorld.h"
#include "weapons/WeaponsPrefabs.h"

namespace zt::test {
namespace {

constexpr int kTargetHealth = 2000;

struct Body {
    Handle<GameObject> root;
    Handle<StandInFighter> character;
    Handle<WeaponsManager> weapons;
    Handle<ThirdPersonManager> tps;
    FighterRig rig;
};

Body makeBody(int team, glm::vec3 position, const char* name) {
    Body b;
    ConstructionScope scope;
    GameObject* root = GameObject::create(name);
    root->layer(layers::character);
    root->position(position);
    if (arenaHooks().capsule) arenaHooks().capsule(*root, 0.4f, 1.8f);
    b.character = root->addComponent<StandInFighter>();
    // At 0 health the body plays its death, as the bots' does.
    b.character->hitsWhileImmortal = true;
    b.character->death = StandInFighter::Death::bodyOnly;
    root->addComponent<HealthManager>();
    root->addComponent<AudioSource>();
    b.rig = FighterModel::build(*root);
    b.rig.animator->addBehaviour("Reload", ReloadState::make(0.8f));
    GameObject* spots = GameObject::create("SpotPoints", root);
    GameObject::create("Head", spots)->localPosition({0, 1.6f, 0});
    b.character->spotPoints = spots;
    auto* weapons = root->addComponent<WeaponsManager>();
    weapons->weaponBone = b.rig.hand;
    weapons->anim = b.rig.animator;
    weapons->animTP = true;
    weapons->noUI = true;
    auto* tps = root->addComponent<ThirdPersonManager>();
    tps->upperJoint = b.rig.spine;
    tps->eyes = b.rig.eyes;
    b.root = root;
    b.weapons = weapons;
    b.tps = tps;
    b.character->team(team);
    return b;
}

class CatalogueGunsInMatchTest : public WeaponTestWorld {
  protected:
    CatalogueGunsInMatchTest() {
        catalogueObject = loadWeaponsPrefabs();
        wall->setActive(false);  // the long guns' reach
    }
    ~CatalogueGunsInMatchTest() override { WeaponsPrefabs::instance.reset(); }
    Handle<GameObject> catalogueObject;
};

TEST_F(CatalogueGunsInMatchTest, EveryGunBindsFiresKillsAndReloads) {
    WeaponsPrefabs* catalogue = WeaponsPrefabs::instance.get();
    ASSERT_TRUE(catalogue);
    for (std::size_t n = 0; n < catalogue->allWeapons.size(); ++n) {
        const WeaponDefinition& values = *catalogue->allWeapons[n].weapon;
        SCOPED_TRACE(values.weaponName);
        const float distance = std::min(values.range * 0.8f, 30.0f);
        Body shooter = makeBody(0, {0, 0, 0}, "Shooter");
        Body target = makeBody(1, {0, 0, distance}, "Target");
        shooter.weapons->initializeWeapon(catalogue->allWeapons[n]);
        engine.step();
        // A tough target, so that every gun has to be reloaded on the way.
        HealthManager& health = *target.root->getComponent<HealthManager>();
        health.maxHealth = kTargetHealth;
        health.setHealth(kTargetHealth);

        Weapon* gun = shooter.weapons->currentWeapon.get();
        ASSERT_TRUE(gun);
        EXPECT_EQ(gun->weaponName, values.weaponName);
        EXPECT_EQ(gun->currentAmmo(), values.magazine);
        auto* mesh = shooter.weapons->weapons[0]->getComponent<SkinnedMeshRenderer>();
        ASSERT_EQ(mesh->bones().size(), 2u);
        EXPECT_EQ(mesh->bones()[0].get(), shooter.rig.gun);
        EXPECT_EQ(mesh->bones()[1].get(), shooter.rig.mag);
        EXPECT_EQ(shooter.rig.animator->animationSet(), values.animationSetTP);

        // Fire at the chest every frame, asking for a reload whenever the magazine is empty.
        int shots = 0, reloads = 0;
        double killedAt = -1;
        const double start = engine.time().time();
        for (int frame = 0; frame < 30 * 60 && killedAt < 0; ++frame) {
            if (gun->currentAmmo() == 0) {
                shooter.tps->reload = true;
                if (!shooter.character->isReloading) ++reloads;
                shooter.character->isReloading = true;  // what the body's reload stands for
            }
            const int before = gun->currentAmmo();
            const glm::vec3 from = shooter.root->position() + glm::vec3(0, 1.2f, 0.5f);
            gun->shot(true, {from, {0, 0, 1}}, false);
            if (gun->currentAmmo() < before) ++shots;
            engine.step();
            if (target.character->isDead) killedAt = engine.time().time() - start;
        }
        ASSERT_GT(killedAt, 0.0) << "the target survived";
        const int needed = (kTargetHealth + values.damage - 1) / values.damage;
        EXPECT_EQ(shots, needed);
        // Never faster than the fire rate allows, and each reload takes its full time (the fire timer
        // runs on meanwhile, so the first shot after a reload needs no further wait).
        const int reloadsNeeded = (needed - 1) / values.magazine;
        const double fastest =
            (needed - 1 - reloadsNeeded) * values.fireRate + reloadsNeeded * values.reloadDuration;
        EXPECT_GE(killedAt + 1e-6, fastest);
        EXPECT_EQ(reloads, reloadsNeeded);
        EXPECT_GE(reloads, 1);
        EXPECT_EQ(target.tps->isDead, true);

        GameObject::destroy(shooter.root.get());
        GameObject::destroy(target.root.get());
        engine.step();
    }
}

/// What content/weapons/README.md says of a gun at 30 fps.
struct Documented {
    int framesBetweenShots = 0;
    int bodyHits = 0;
    double bodyKillSeconds = 0;
    int headHits = 0;
    double headKillSeconds = 0;
};

/// The cells of a Markdown table row ("| a | b |" gives "a", "b"), trimmed.
std::vector<std::string> cellsOf(const std::string& line) {
    std::vector<std::string> cells;
    std::stringstream in(line);
    std::string cell;
    std::getline(in, cell, '|');  // before the first bar
    while (std::getline(in, cell, '|')) {
        const auto first = cell.find_first_not_of(' ');
        const auto last = cell.find_last_not_of(' ');
        cells.push_back(first == std::string::npos ? "" : cell.substr(first, last - first + 1));
    }
    if (!cells.empty() && cells.back().empty()) cells.pop_back();  // after the last bar
    return cells;
}

/// "12 hits, 1.10 s" or "1 hit, 0.00 s": the count and the seconds.
bool readKill(const std::string& cell, int& hits, double& seconds) {
    std::size_t used = 0;
    try {
        hits = std::stoi(cell, &used);
        const auto comma = cell.find(", ", used);
        if (comma == std::string::npos || cell.find(" hit", used) != used) return false;
        seconds = std::stod(cell.substr(comma + 2));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

/// The rows of the README's table of shipped guns (Gun, Category, Damage, fireRate, Shot every,
/// Magazine, Reload, Range, Spread, Recoil, Body-hit kill, Head-hit kill), by gun name.
std::map<std::string, Documented> documentedGuns() {
    std::ifstream file("content/weapons/README.md");
    std::map<std::string, Documented> out;
    std::string line;
    while (std::getline(file, line)) {
        const std::vector<std::string> c = cellsOf(line);
        if (c.size() != 12 || c[4].find(" frames (") == std::string::npos) continue;
        Documented d;
        try {
            d.framesBetweenShots = std::stoi(c[4]);
        } catch (const std::exception&) {
            continue;
        }
        if (readKill(c[10], d.bodyHits, d.bodyKillSeconds) && readKill(c[11], d.headHits, d.headKillSeconds))
            out[c[0]] = d;
    }
    return out;
}

/// Fires at `height` every frame until the target dies; the frames between the first two shots and from
/// the first shot to the last.
struct KillRun {
    int firstInterval = -1;
    int hits = 0;
    int framesToKill = -1;
};

TEST_F(CatalogueGunsInMatchTest, EveryGunFiresAndKillsAsFastAsItsReadmeSays) {
    WeaponsPrefabs* catalogue = WeaponsPrefabs::instance.get();
    ASSERT_TRUE(catalogue);
    const std::map<std::string, Documented> documented = documentedGuns();
    ASSERT_EQ(documented.size(), catalogue->allWeapons.size()) << "one README row per shipped gun";
    for (const WeaponTemplate& gunTemplate : catalogue->allWeapons) {
        const WeaponDefinition& values = *gunTemplate.weapon;
        SCOPED_TRACE(values.weaponName);
        const auto doc = documented.find(values.weaponName);
        ASSERT_NE(doc, documented.end());

        const auto killAt = [&](float height) {
            const float distance = std::min(values.range * 0.5f, 10.0f);
            Body shooter = makeBody(0, {0, 0, 0}, "Shooter");
            Body target = makeBody(1, {0, 0, distance}, "Target");
            shooter.weapons->initializeWeapon(gunTemplate);
            engine.step();
            Weapon* gun = shooter.weapons->currentWeapon.get();
            KillRun run;
            int firstShot = -1, lastShot = -1;
            for (int frame = 0; frame < 30 * 20 && !target.character->isDead; ++frame) {
                const int before = gun->currentAmmo();
                gun->shot(true, {{0, height, 0.5f}, {0, 0, 1}}, false);
                if (gun->currentAmmo() < before) {
                    if (firstShot < 0) {
                        firstShot = frame;
                    } else if (run.firstInterval < 0) {
                        run.firstInterval = frame - firstShot;
                    }
                    lastShot = frame;
                    ++run.hits;
                }
                engine.step();
            }
            if (target.character->isDead) run.framesToKill = lastShot - firstShot;
            GameObject::destroy(shooter.root.get());
            GameObject::destroy(target.root.get());
            engine.step();
            return run;
        };

        const KillRun body = killAt(1.2f);  // the chest: 0.4 m below the head point
        const KillRun head = killAt(1.6f);  // level with the head point
        const Documented& d = doc->second;
        if (d.bodyHits > 1) {
            EXPECT_EQ(body.firstInterval, d.framesBetweenShots) << "frames between shots";
        }
        EXPECT_EQ(body.hits, d.bodyHits);
        EXPECT_NEAR(body.framesToKill / 30.0, d.bodyKillSeconds, 0.006);
        EXPECT_EQ(head.hits, d.headHits);
        EXPECT_NEAR(head.framesToKill / 30.0, d.headKillSeconds, 0.006);
        EXPECT_EQ(d.framesBetweenShots, static_cast<int>(std::ceil(values.fireRate * 30.0f - 1e-4f)))
            << "the README's rule of whole frames";
    }
}

}  // namespace
}  // namespace zt::test
