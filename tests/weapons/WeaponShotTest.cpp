// Firing: the fire-rate gate, an empty gun, effect-only shots, head shots, team-mates, the hit marker,
// impacts and their lifetime, and the recoil hand-off.
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "weapons/WeaponTestWorld.h"
#include "weapons/WeaponUIManager.h"

namespace zt::test {
namespace {

// Fires guns along chosen rays and checks what a shot costs, whom it hurts and what it leaves
// behind. Most tests wait with readyToFire(), call shot() and read the results at once:
// ammunition, timer, sounds, animation, recorded kicks, hits on the target, and effects counted as
// children of the hit manager. The wait matters because a real shot zeroes the fire timer and a
// shot that comes too early is refused. The base fixture supplies a shooter on team 0, which the
// parameterised hit tests reuse; the marker and range tests build their own fighters with widgets.
class WeaponShotTest : public WeaponTestWorld {
  protected:
    WeaponShotTest() {
        gunTemplate = testGun(testGunValues("Rifle"));
        shooter = spawn({.team = 0, .guns = {gunTemplate}, .recoil = true}, "Shooter");
        engine.step();
    }
    Weapon& gun() { return *shooter.gun(); }
    std::size_t oneShots() { return shooter.root->getComponent<AudioSource>()->oneShotCount(); }

    WeaponTemplate gunTemplate;
    Fighter shooter;
};

// At 30 frames a second a 0.1 s fire rate is three frames, so shots on frames 0, 3, ... 27 make
// ten at the most. Rounding in the timer may push a shot to a fourth frame, so the count is only
// bounded and the gap gets a 1e-6 allowance.
TEST_F(WeaponShotTest, ShotsGoOffNoMoreOftenThanTheFireRate) {
    readyToFire(gun());
    std::vector<double> shotTimes;
    for (int frame = 0; frame < 30; ++frame) {  // one second at 30 frames a second
        const int ammo = gun().currentAmmo();
        // Taken right before the call with no step in between, since a sound that finishes drops
        // out of the count.
        const std::size_t sounds = oneShots();
        const float timer = gun().fireTimer;
        gun().shot(true, ahead(shooter), false);
        // A spent round is the sign that the shot went off; the other checks depend on it.
        if (gun().currentAmmo() < ammo) {
            shotTimes.push_back(engine.time().time());
            EXPECT_EQ(oneShots(), sounds + 1);
        } else {
            // A refused call changes nothing: no sound, no round, the timer keeps counting.
            EXPECT_EQ(oneShots(), sounds);
            EXPECT_EQ(gun().fireTimer, timer);
        }
        engine.step();
    }
    ASSERT_GE(shotTimes.size(), 2u);
    EXPECT_LE(shotTimes.size(), 10u);
    for (std::size_t i = 1; i < shotTimes.size(); ++i)
        EXPECT_GE(shotTimes[i] - shotTimes[i - 1], 0.1 - 1e-6);
}

// Unlike a shot that misses, which costs a round and restarts the timer, a shot from an empty
// magazine has to leave the timer, animator and recoil untouched.
TEST_F(WeaponShotTest, AnEmptyGunDoesNothingAtAll) {
    readyToFire(gun());
    gun().currentAmmo(0);
    const std::size_t sounds = oneShots();
    const std::size_t effects = effectCount();
    gun().shot(true, ahead(shooter), false);
    EXPECT_EQ(gun().currentAmmo(), 0);
    EXPECT_EQ(oneShots(), sounds);
    EXPECT_FALSE(shooter.animator->isInTransition());
    EXPECT_EQ(shooter.animator->currentStateName(), "Idle");
    EXPECT_GE(gun().fireTimer, gun().fireRate);  // not reset: the shot never happened
    EXPECT_TRUE(shooter.root->getComponent<RecordingRecoil>()->kicks.empty());
    engine.step();
    EXPECT_EQ(effectCount(), effects);
}

TEST_F(WeaponShotTest, AShotIsRefusedWhileTheWielderReloadsOrIsDead) {
    readyToFire(gun());
    // Each pass sets exactly one of the two flags, so either must be enough to refuse the shot.
    // The gun stays ready for the second pass because a refusal does not reset the timer.
    for (bool reloading : {true, false}) {
        shooter.character->isReloading = reloading;
        shooter.character->isDead = !reloading;
        gun().shot(true, ahead(shooter), false);
        EXPECT_EQ(gun().currentAmmo(), 10);
    }
}

TEST_F(WeaponShotTest, AShotAnimatesSpendsARoundKicksAndMarksTheWall) {
    readyToFire(gun());
    // Set to 2 so that the multiplier shows in the kick: 2 x a recoil of 1 gives 2, where a kick
    // that ignored it would give 1.
    gun().spreadMultiplier = 2.0f;
    gun().shot(true, ahead(shooter), false);
    EXPECT_EQ(gun().currentAmmo(), 9);
    EXPECT_EQ(gun().fireTimer, 0.0f);
    EXPECT_EQ(shooter.animator->nextStateInfo().name, "Shot");
    const auto& kicks = shooter.root->getComponent<RecordingRecoil>()->kicks;
    ASSERT_EQ(kicks.size(), 1u);
    EXPECT_FLOAT_EQ(kicks[0].x, 2.0f);  // spreadMultiplier x recoil, both ways
    EXPECT_FLOAT_EQ(kicks[0].y, 2.0f);
    // A bullet hole and a spark-and-smoke puff where the wall was hit, facing back along the shot.
    ASSERT_EQ(effectCount(), 2u);
    GameObject* hole = hitManager->gameObject()->child(0);
    // The wall is 1 m thick and centred at 10.5, so its near face is at z = 10.
    EXPECT_NEAR(hole->position().z, 10.0f, 1e-3f);
    EXPECT_NEAR(hole->forward().z, -1.0f, 1e-4f);
    // 2.9 s and then 3.1 s bracket the 3 s lifetime.
    engine.runFor(2.9);
    EXPECT_EQ(effectCount(), 2u);
    engine.runFor(0.2);
    EXPECT_EQ(effectCount(), 0u);  // gone after 3 s
}

TEST_F(WeaponShotTest, AimingShotsUseTheirOwnAnimation) {
    readyToFire(gun());
    shooter.character->isAiming(true);
    gun().shot(true, ahead(shooter), false);
    EXPECT_EQ(shooter.animator->nextStateInfo().name, "ShotAim");
}

TEST_F(WeaponShotTest, ARayThatMissesStillSpendsTheRoundAndResetsTheTimer) {
    readyToFire(gun());
    // Straight up from the shooter there is nothing to hit: the floor is below and the wall 10 m
    // ahead.
    gun().shot(true, {shooter.root->position() + glm::vec3(0, 1.5f, 0), {0, 1, 0}}, false);
    EXPECT_EQ(gun().currentAmmo(), 9);
    EXPECT_EQ(gun().fireTimer, 0.0f);
    EXPECT_EQ(effectCount(), 0u);
}

TEST_F(WeaponShotTest, EffectOnlyShotsLookRealButSpendNothingAndHurtNobody) {
    Fighter enemy = spawn({.team = 1, .position = {0, 0, 5}}, "Enemy");
    engine.step();
    readyToFire(gun());
    const std::size_t sounds = oneShots();
    gun().shot(true, ahead(shooter), true);
    EXPECT_EQ(gun().currentAmmo(), 10);
    EXPECT_EQ(oneShots(), sounds + 1);
    EXPECT_EQ(shooter.animator->nextStateInfo().name, "Shot");
    EXPECT_EQ(gun().muzzleFlash->particleCount(), 1u);
    EXPECT_TRUE(enemy.character->hits.empty());
    EXPECT_EQ(effectCount(), 0u);  // a fighter was hit: no impact on bodies

    // Fighters have a capsule radius of 0.4 m, so 3 m to the side clears the ray completely.
    enemy.root->position({3, 0, 5});  // out of the way: the wall gets the next one
    readyToFire(gun());
    gun().shot(true, ahead(shooter), true);
    EXPECT_EQ(gun().currentAmmo(), 10);
    EXPECT_EQ(effectCount(), 2u);
}

// The ray at 1.2 m is a body hit, so the number shows the plain 35 and health goes from 500 to
// 465. The number is still there after 0.5 s and gone by 1 s.
TEST_F(WeaponShotTest, AHitFighterShowsTheDamageNumberWhichRemovesItself) {
    Fighter enemy = spawn({.team = 1, .position = {0, 0, 5}}, "Enemy");
    GameObject* canvas = GameObject::create("DamageTextCanvas", enemy.root.get());
    canvas->addComponent<ui::Canvas>()->renderMode(ui::RenderMode::worldSpace);
    // makeFighter() sets no canvas for damage numbers, so the test supplies one.
    enemy.root->getComponent<HealthManager>()->damageTextCanvas = canvas;
    engine.step();
    readyToFire(gun());
    gun().shot(true, ahead(shooter, 1.2f), false);
    EXPECT_EQ(enemy.root->getComponent<HealthManager>()->health(), 500 - 35);
    ASSERT_EQ(canvas->childCount(), 1u);
    GameObject* number = canvas->child(0);
    EXPECT_EQ(number->getComponentInChildren<ui::Text>()->text(), "35");
    EXPECT_LE(std::abs(ui::RectTransform::of(number)->anchoredPosition().x), 15.0f);
    engine.runFor(0.5);
    EXPECT_EQ(canvas->childCount(), 1u);
    engine.runFor(0.5);
    EXPECT_EQ(canvas->childCount(), 0u);  // its animation ended with "DestroyText"
}

struct HitCase {
    const char* name;
    // Rays are level and the target stands on the shooter's height, so this is also the height at
    // which the target is struck.
    float rayHeight;  // above the feet; the head point is at 1.6
    int enemyTeam;
    int expectedDamage;  // -1: no hit reaches the target
};

// Inherits the shooter on team 0, so a case with enemyTeam 0 is a team-mate and one with 1 an
// enemy.
class WeaponHitTest : public WeaponShotTest, public ::testing::WithParamInterface<HitCase> {};

TEST_P(WeaponHitTest, DamageFollowsTeamAndHeight) {
    const HitCase& c = GetParam();
    Fighter target = spawn({.team = c.enemyTeam, .position = {0, 0, 5}}, "Target");
    engine.step();
    readyToFire(gun());
    gun().shot(true, ahead(shooter, c.rayHeight), false);
    if (c.expectedDamage < 0) {
        EXPECT_TRUE(target.character->hits.empty());
    } else {
        ASSERT_EQ(target.character->hits.size(), 1u);
        EXPECT_EQ(target.character->hits[0].damage, c.expectedDamage);
        EXPECT_EQ(target.character->hits[0].shooter, shooter.character.get());
    }
    // This holds for the team-mate too: the body takes no damage but still stops the ray, so the
    // wall behind it stays unmarked.
    EXPECT_EQ(effectCount(), 0u);  // bodies never get bullet holes
}

// The two band cases pin the edge of the head zone between 0.22 and 0.26 m below the head point.
// The team-mate is aimed at head height, so only the team can explain the missing hit. Case names
// become part of the test names, and GoogleTest wants those unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Hits, WeaponHitTest,
                         ::testing::Values(HitCase{"headshot", 1.6f, 1, 52},  // 35 x 1.5 = 52.5, truncated
                                           HitCase{"insideHeadBand", 1.38f, 1,
                                                   52},  // 0.22 below the head point
                                           HitCase{"belowHeadBand", 1.34f, 1, 35},  // 0.26 below: a body hit
                                           HitCase{"chest", 1.2f, 1, 35}, HitCase{"teammate", 1.6f, 0, -1}),
                         [](const auto& p) { return std::string(p.param.name); });

class HitMarkerTest : public WeaponTestWorld {
  protected:
    static GameObject* markerOf(Weapon& gun) { return gun.weaponUIManager->targetHit.get(); }
    static std::string markerState(Weapon& gun) {
        return markerOf(gun)->getComponent<Animator>()->currentStateName();
    }
};

TEST_F(HitMarkerTest, OnlyTheLocalPlayersHitsOnOtherFightersShowTheMarker) {
    const WeaponTemplate rifle = testGun(testGunValues("Rifle"));
    Fighter player = spawn({.team = 0,
                            .layer = layers::player,
                            .position = {0, 0, 0},
                            .type = CharacterType::player,
                            .guns = {rifle},
                            .noUI = false,
                            .animTP = false},
                           "Player");
    Fighter mate = spawn({.team = 0, .position = {0, 0, 3}, .guns = {rifle}}, "Mate");
    Fighter enemy = spawn({.team = 1, .position = {2, 0, 3}, .guns = {rifle}}, "Enemy");
    engine.step();
    Weapon& playerGun = *player.gun();
    ASSERT_TRUE(markerOf(playerGun)->activeInHierarchy());  // the player's gun keeps its widgets
    // The bot's widgets are inactive but still exist, which lets the end of this test read its
    // marker state.
    EXPECT_FALSE(enemy.gun()->weaponUIManager->gameObject()->activeSelf());  // a bot's gun drops them

    readyToFire(playerGun);
    playerGun.shot(true, ahead(player), false);  // the team-mate is in the way
    EXPECT_TRUE(mate.character->hits.empty());
    EXPECT_EQ(markerState(playerGun), "Hidden");

    readyToFire(playerGun);
    // Shifted 2 m sideways to pass the team-mate and meet the enemy at x = 2.
    playerGun.shot(true, {player.root->position() + glm::vec3(2, 1.5f, 0.5f), {0, 0, 1}}, false);
    ASSERT_EQ(enemy.character->hits.size(), 1u);
    EXPECT_EQ(markerState(playerGun), "GoInFadeOut");

    // The enemy bot answers: the player, on its own layer, takes the damage; nothing marks it.
    Weapon& botGun = *enemy.gun();
    enemy.root->position({0, 0, 3});
    // The team-mate steps aside to leave the line between bot and player free.
    mate.root->position({-3, 0, 3});
    readyToFire(botGun);
    // ahead() only aims along +z, so this ray is built by hand. It starts 0.5 m in front of the
    // bot, outside its own 0.4 m capsule, and at 1.2 m strikes the body, hence 35 and not 52.
    botGun.shot(true, {enemy.root->position() + glm::vec3(0, 1.2f, -0.5f), {0, 0, -1}}, false);
    ASSERT_EQ(player.character->hits.size(), 1u);
    EXPECT_EQ(player.character->hits[0].damage, 35);
    EXPECT_EQ(markerState(botGun), "Hidden");
    EXPECT_EQ(effectCount(), 0u);
}

TEST_F(HitMarkerTest, TheMarkerFlashesAndFadesBackOut) {
    const WeaponTemplate rifle = testGun(testGunValues("Rifle"));
    Fighter player = spawn({.team = 0,
                            .layer = layers::player,
                            .type = CharacterType::player,
                            .guns = {rifle},
                            .noUI = false,
                            .animTP = false});
    Fighter enemy = spawn({.team = 1, .position = {0, 0, 4}, .guns = {rifle}}, "Enemy");
    engine.step();
    readyToFire(*player.gun());
    player.gun()->shot(true, ahead(player), false);
    ASSERT_EQ(enemy.character->hits.size(), 1u);
    auto* group = markerOf(*player.gun())->getComponent<ui::CanvasGroup>();
    // Two frames, about 0.07 s, are enough for the marker to rise past half opacity; half a second
    // later it must be fully transparent again.
    engine.step();
    engine.step();
    EXPECT_GT(group->alpha(), 0.5f);
    engine.runFor(0.5);
    EXPECT_EQ(group->alpha(), 0.0f);
}

}  // namespace
}  // namespace zt::test

namespace zt::test {
namespace {

// No shot is fired here: the notice has to follow from stepping the engine with a camera on the
// player.
class OutOfRangeTest : public WeaponTestWorld {};

TEST_F(OutOfRangeTest, TheNoticeShowsOnlyForAnEnemyUnderTheCrosshairBeyondRange) {
    // At 10 m the wall would stand between the camera and the targets at 15 and 25 m.
    wall->setActive(false);
    WeaponDefinition shortGun = testGunValues("Short");
    shortGun.range = 10.0f;
    Fighter player = spawn({.team = 0,
                            .layer = layers::player,
                            .type = CharacterType::player,
                            .guns = {testGun(shortGun)},
                            .noUI = false,
                            .animTP = false},
                           "Player");
    GameObject* eye = GameObject::create("Camera", player.root.get());
    eye->tag = "MainCamera";
    // Half a metre forward puts the eye outside the player's own 0.4 m capsule, and 1.2 m up aims
    // it at a standing fighter's chest.
    eye->localPosition({0, 1.2f, 0.5f});
    eye->addComponent<Camera>();
    Fighter other = spawn({.team = 1, .position = {0, 0, 6}}, "Other");
    engine.step();
    GameObject* notice = player.gun()->weaponUIManager->outOfRangeText.get();
    struct Case {
        float distance;
        int team;
        bool shown;
    };
    // With a range of 10 m, the enemy at 6 m is within reach and those at 15 and 25 m are not; the
    // team-mate at 15 m differs from the enemy there only by team. The expected result flips from
    // case to case, so a notice left over from the previous one would be caught.
    for (const Case& c : {Case{6, 1, false}, Case{15, 1, true}, Case{15, 0, false}, Case{25, 1, true}}) {
        other.root->position({0, 0, c.distance});
        other.character->team(c.team);
        engine.step();
        EXPECT_EQ(notice->activeSelf(), c.shown) << c.distance << " m, team " << c.team;
    }
    other.root->position({5, 0, 15});  // nothing under the crosshair
    engine.step();
    EXPECT_FALSE(notice->activeSelf());
}

}  // namespace
}  // namespace zt::test
