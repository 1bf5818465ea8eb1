// Charge shots, reloads through the animator's "Reload" state, and the scope.
#include "weapons/WeaponTestWorld.h"
#include "weapons/WeaponUIManager.h"

namespace zt::test {
namespace {

// Drives a gun through charging, reloading and scoping by calling it directly and stepping a
// headless engine, then reads back its fields, the wielder's animator and the widgets. The charge
// and reload fixtures each build one bot shooter and step once before a test touches its gun.
// Tests that look at widgets spawn a second fighter of player type with its UI on. A reload runs
// from startReload() to the animator's "Reload" state, which refills the magazine and ends the
// reload when it is left, so those tests must let engine time pass.
class ChargeTest : public WeaponTestWorld {
  protected:
    // Both 0.125 and 0.5 are exact in binary, so the quarters add up without rounding and the
    // charge can land on exactly 1. A frame of 1/30 s would blur that boundary.
    ChargeTest() : WeaponTestWorld(0.125) {
        WeaponDefinition d = testGunValues("Charger");
        d.chargeShotWeapon = true;
        d.fireRate = 0.5f;
        shooter = spawn({.guns = {testGun(d)}});
        engine.step();
    }
    Weapon& gun() { return *shooter.gun(); }
    Fighter shooter;
};

// Each loadShot() call adds one frame's share before it answers: 0.25, 0.5, 0.75 and 1.0 all
// return false, because the charge has to exceed 1, and the fifth call returns true at 1.25. The
// steps between calls leave the charge alone.
TEST_F(ChargeTest, ChargingFromEmptyTakesJustOverTheFireRate) {
    // Frames of 0.125 s and a fire rate of 0.5 s: a quarter per frame; the fourth reaches exactly 1.
    const bool expected[] = {false, false, false, false, true};
    for (bool full : expected) {
        EXPECT_EQ(gun().loadShot(), full) << gun().chargeShotLoading;
        engine.step();
    }
    EXPECT_FLOAT_EQ(gun().chargeShotLoading, 1.25f);
}

// Decay runs at 0.7 a second whatever the fire rate. A frame takes off 0.7 x 0.125 = 0.0875, so
// 1.2 needs 14 frames, or 1.75 s against the ideal 1.714 s, which is why the tolerance is one
// frame. The charge then stands at about -0.025.
TEST_F(ChargeTest, TheChargeDecaysAtItsOwnSpeedAndStopsAtZero) {
    gun().chargeShotLoading = 0.0f;
    gun().unloadShoot();
    EXPECT_EQ(gun().chargeShotLoading, 0.0f);

    gun().chargeShotLoading = 1.2f;
    int frames = 0;
    // The cap of 100 frames turns a charge that never falls into a failed check instead of an
    // endless loop.
    while (gun().chargeShotLoading > 0.0f && frames < 100) {
        gun().unloadShoot();
        engine.step();
        ++frames;
    }
    EXPECT_NEAR(frames * 0.125, 1.2 / 0.7, 0.125);  // about 1.7 s
    EXPECT_LE(gun().chargeShotLoading, 0.0f);       // may end one step below 0 ...
    gun().unloadShoot();
    EXPECT_EQ(gun().chargeShotLoading, 0.0f);  // ... and the next call settles it
}

TEST_F(ChargeTest, AShotEmptiesTheChargeAndTheIndicatorFollowsIt) {
    Fighter player = spawn({.layer = layers::player,
                            .type = CharacterType::player,
                            .guns = {shooter.weapons->weaponsPrefabs[0]},
                            .noUI = false,
                            .animTP = false},
                           "Player");
    engine.step();
    Weapon& g = *player.gun();
    // Waiting for the fire timer steps the engine, so it comes before the charge is set; just one
    // step then carries 0.7 to the indicator.
    readyToFire(g);
    g.chargeShotLoading = 0.7f;
    engine.step();
    EXPECT_FLOAT_EQ(g.weaponUIManager->chargeShotIndicator->fillAmount(), 0.7f);
    // The charge is cleared even though 0.7 is short of a full one.
    g.shot(true, ahead(player), false);
    EXPECT_EQ(g.chargeShotLoading, 0.0f);
}

class ReloadTest : public WeaponTestWorld {
  protected:
    ReloadTest() {
        shooter = spawn({.guns = {testGun(testGunValues("Rifle"))}});
        engine.step();
    }
    Weapon& gun() { return *shooter.gun(); }
    Animator& anim() { return *shooter.animator; }
    ReloadState& behaviour() { return *anim().getBehaviour<ReloadState>(); }
    // Gives up silently after `limit` frames, about 6.7 s at 1/30 s a frame, so a caller that
    // depends on the state has to check it afterwards. The name compared is that of the current
    // state, not the one being blended in.
    void stepUntilState(const char* name, int limit = 200) {
        for (int i = 0; i < limit && anim().currentStateName() != name; ++i)
            engine.step();
    }
    Fighter shooter;
};

// The checks fall roughly 1.0, 1.3 and 2.3 s into the state: before the refill, just after it, and
// beyond the 2 s clip with its exit blend.
TEST_F(ReloadTest, StartReloadDrivesTheAnimationAndTheStateRefillsOnce) {
    gun().currentAmmo(3);
    gun().startReload();
    // The flag is up as soon as startReload() returns, before the animator has reached "Reload".
    EXPECT_TRUE(shooter.character->isReloading);
    EXPECT_FLOAT_EQ(anim().getFloat("ReloadSpeed"), 0.5f);  // a 2 s reload plays the 1 s clip at half speed
    EXPECT_EQ(anim().nextStateInfo().name, "Reload");
    stepUntilState("Reload");
    EXPECT_EQ(gun().currentAmmo(), 3);
    EXPECT_FALSE(behaviour().hasReloaded);

    // The refill comes at 0.6 of the clip: 1.2 s into a 2 s reload.
    engine.runFor(1.0);
    EXPECT_EQ(gun().currentAmmo(), 3);
    engine.runFor(0.3);
    EXPECT_EQ(gun().currentAmmo(), 10);
    EXPECT_TRUE(behaviour().hasReloaded);
    EXPECT_TRUE(shooter.character->isReloading);  // until the state is left
    gun().currentAmmo(8);                         // a second refill in the same pass would show here
    engine.runFor(1.0);
    EXPECT_EQ(gun().currentAmmo(), 8);
    EXPECT_NE(anim().currentStateName(), "Reload");
    EXPECT_FALSE(shooter.character->isReloading);
    // Cleared on the way out, so that the next reload can refill again.
    EXPECT_FALSE(behaviour().hasReloaded);
}

TEST_F(ReloadTest, StartReloadWhileReloadingChangesNothing) {
    gun().startReload();
    stepUntilState("Reload");
    ASSERT_EQ(anim().currentStateName(), "Reload");
    const float timeBefore = anim().normalizedTime();
    // If the second call recomputed the speed, a 4 s reload would give 1 / 4 = 0.25 in place of
    // 0.5.
    gun().reloadDuration = 4.0f;
    gun().startReload();
    EXPECT_FLOAT_EQ(anim().getFloat("ReloadSpeed"), 0.5f);  // not recomputed
    EXPECT_FALSE(anim().isInTransition());                  // not restarted
    EXPECT_FLOAT_EQ(anim().normalizedTime(), timeBefore);
}

// The second pass would stay at one round if the state kept its hasReloaded mark from the first.
TEST_F(ReloadTest, EveryPassThroughTheStateRefillsOnceAndALeftReloadStillEnds) {
    for (int pass = 0; pass < 2; ++pass) {
        gun().currentAmmo(1);
        gun().startReload();
        stepUntilState("Reload");
        stepUntilState("Idle");
        EXPECT_EQ(gun().currentAmmo(), 10) << "pass " << pass;
    }
    // Leaving the state before the refill point (a death) keeps the magazine but ends the reload.
    gun().currentAmmo(2);
    gun().startReload();
    stepUntilState("Reload");
    // The 0.01 s blend is shorter than a frame, and the 0.2 s that follow end well before the
    // refill at 1.2 s.
    anim().crossFade("Die", 0.01f);
    engine.runFor(0.2);
    EXPECT_EQ(gun().currentAmmo(), 2);
    EXPECT_FALSE(shooter.character->isReloading);
}

// oneShotCount() covers only sounds still playing: the first has ended by 0.9 s, and at 1.3 s the
// second is about 0.1 s old.
TEST_F(ReloadTest, TheReloadSoundsPlayAtTheStartAndAtTheRefill) {
    auto* source = shooter.root->getComponent<AudioSource>();
    gun().startReload();
    stepUntilState("Reload");
    EXPECT_EQ(source->oneShotCount(), 1u);  // the start-of-reload sound (0.5 s long)
    engine.runFor(0.9);
    EXPECT_EQ(source->oneShotCount(), 0u);
    engine.runFor(0.4);  // past the refill at 1.2 s
    EXPECT_EQ(gun().currentAmmo(), 10);
    EXPECT_EQ(source->oneShotCount(), 1u);  // the end-of-reload sound
}

TEST_F(ReloadTest, AmmunitionWidgetsFollowTheMagazineOnlyForTheLocalPlayer) {
    Fighter player = spawn({.layer = layers::player,
                            .type = CharacterType::player,
                            .guns = {shooter.weapons->weaponsPrefabs[0]},
                            .noUI = false,
                            .animTP = false},
                           "Player");
    engine.step();
    Weapon& g = *player.gun();
    EXPECT_EQ(g.currentAmmo(), 10);  // a full magazine on first selection
    g.currentAmmo(4);
    EXPECT_EQ(g.weaponUIManager->currentAmmoText->text(), "4");
    EXPECT_FLOAT_EQ(g.weaponUIManager->currentAmmoIcon->fillAmount(), 0.4f);

    // The bot's text is compared with its own earlier value, so the test does not depend on what
    // that text starts as.
    const std::string before = gun().weaponUIManager->currentAmmoText->text();
    gun().currentAmmo(4);
    EXPECT_EQ(gun().weaponUIManager->currentAmmoText->text(), before);  // a bot's gun leaves them alone
}

class ScopeTest : public WeaponTestWorld {};

TEST_F(ScopeTest, AimingAScopedGunHidesTheWieldersModelsAndShowsTheScope) {
    WeaponDefinition scoped = testGunValues("Scoped");
    scoped.hasSniperCrosshair = true;
    Fighter player = spawn({.layer = layers::player,
                            .type = CharacterType::player,
                            .guns = {testGun(scoped), testGun(testGunValues("Plain"))},
                            .noUI = false,
                            .animTP = false});
    engine.step();
    auto renderers = [&] { return player.root->getComponentsInChildren<MeshRenderer>(); };
    // Without this guard the loops below would pass on an empty list.
    ASSERT_GE(renderers().size(), 2u);  // the body and the gun
    Weapon& g = *player.gun();
    g.updateSniperCrosshair(true);
    for (MeshRenderer* r : renderers())
        EXPECT_FALSE(r->enabled()) << r->gameObject()->name();
    EXPECT_TRUE(g.weaponUIManager->sniperCrosshair->activeSelf());
    EXPECT_FALSE(g.weaponUIManager->baseCrosshair->activeSelf());
    g.updateSniperCrosshair(false);
    for (MeshRenderer* r : renderers())
        EXPECT_TRUE(r->enabled()) << r->gameObject()->name();
    EXPECT_FALSE(g.weaponUIManager->sniperCrosshair->activeSelf());
    EXPECT_TRUE(g.weaponUIManager->baseCrosshair->activeSelf());

    // The second gun has no sniper crosshair, so asking it to aim must leave models and crosshair
    // as they were.
    player.weapons->selectWeapon(1);
    Weapon& plain = *player.gun();
    plain.updateSniperCrosshair(true);
    for (MeshRenderer* r : renderers())
        EXPECT_TRUE(r->enabled());
    EXPECT_TRUE(plain.weaponUIManager->baseCrosshair->activeSelf());
    EXPECT_FALSE(plain.weaponUIManager->sniperCrosshair->activeSelf());
}

TEST_F(ScopeTest, AScopedShotWhileAimingFlashesTheScope) {
    WeaponDefinition scoped = testGunValues("Scoped");
    scoped.hasSniperCrosshair = true;
    Fighter player = spawn({.layer = layers::player,
                            .type = CharacterType::player,
                            .guns = {testGun(scoped)},
                            .noUI = false,
                            .animTP = false});
    engine.step();
    Weapon& g = *player.gun();
    auto* flash = g.weaponUIManager->flashEffect->getComponent<Animator>();
    readyToFire(g);
    g.shot(true, ahead(player), false);
    EXPECT_EQ(flash->currentStateName(), "Idle");  // not aiming: no flash
    player.character->isAiming(true);
    // The first shot reset the fire timer, so the gun has to wait again or the aimed shot would be
    // refused.
    readyToFire(g);
    g.shot(true, ahead(player), false);
    EXPECT_EQ(flash->currentStateName(), "Flash");
}

}  // namespace
}  // namespace zt::test
