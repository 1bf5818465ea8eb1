// The local player's controller on the game's player template: spread, firing and the empty-gun reload, the
// aim rules, reload and weapon change, automatic fire, aim assistance, zoom, damage, and the protection
// of a player who is still choosing a gun.
#include "player/PlayerTestWorld.h"

#include "player/HitDirectionUI.h"
#include "player/PlayerHealthUI.h"
#include "ui/SelectWeaponUI.h"

namespace zt::test {
namespace {

class PlayerManagerTest : public PlayerTestWorld {};

TEST_F(PlayerManagerTest, SpreadMultiplierFollowsTheStickAndAiming) {
    spawnPlayer({gun(rifleValues())});
    struct Case {
        glm::vec2 stick;
        bool aiming;
        float expected;
    };
    const Case cases[] = {{{0, 0}, false, 1.0f},    {{0, 1}, false, 2.0f}, {{1, 1}, false, 2.0f},
                          {{0.5f, 0}, false, 1.5f}, {{0, 0}, true, 0.5f},  {{0, 1}, true, 1.0f}};
    for (const Case& c : cases) {
        player->isAiming(c.aiming);
        frames(2, stick(c.stick));  // the physics step reads the stick, the frame tick the movement
        EXPECT_FLOAT_EQ(weapon()->spreadMultiplier, c.expected)
            << c.stick.x << "," << c.stick.y << " " << c.aiming;
    }
}

TEST_F(PlayerManagerTest, HoldingFireShootsAndAnEmptyGunReloadsOnce) {
    spawnPlayer({gun(rifleValues())});
    Weapon* w = weapon();
    ASSERT_EQ(w->currentAmmo(), 10);
    frames(10, fire());  // a third of a second at 0.1 s per shot
    EXPECT_LT(w->currentAmmo(), 10);
    EXPECT_GE(w->currentAmmo(), 6);
    EXPECT_FALSE(player->isReloading);

    w->currentAmmo(0);
    frame(fire());  // an empty gun's trigger pull starts the reload and the wait indicator
    EXPECT_TRUE(player->isReloading);
    EXPECT_TRUE(waiting());
    frames(10, fire());  // pulls during the reload do nothing
    EXPECT_TRUE(player->isReloading);
    EXPECT_EQ(w->currentAmmo(), 0);
    frames(30);  // the 1 s reload ends
    EXPECT_FALSE(player->isReloading);
    EXPECT_EQ(w->currentAmmo(), 10);
}

TEST_F(PlayerManagerTest, ReloadButtonRules) {
    spawnPlayer({gun(rifleValues()), gun(rifleValues("Second"))});
    frame(press(&TouchState::reloadButtonDown));  // full magazine: nothing
    EXPECT_FALSE(player->isReloading);
    EXPECT_FALSE(waiting());

    weapon()->currentAmmo(3);
    player->isAiming(true);
    frame(press(&TouchState::reloadButtonDown));
    EXPECT_TRUE(player->isReloading);
    EXPECT_FALSE(player->isAiming());  // reloading ends aiming
    EXPECT_TRUE(waiting());
    frames(40);
    EXPECT_EQ(weapon()->currentAmmo(), 10);

    // A weapon change does not refuse a reload.
    weapon()->currentAmmo(3);
    frame(press(&TouchState::changeWeaponButtonDown));
    EXPECT_TRUE(player->isChangingWeapon);
    frame(press(&TouchState::reloadButtonDown));
    EXPECT_TRUE(player->isReloading);
}

TEST_F(PlayerManagerTest, AimButtonTogglesAndIsRefusedWhileReloading) {
    spawnPlayer({gun(rifleValues())});
    frame(press(&TouchState::aimButtonDown));
    EXPECT_TRUE(player->isAiming());
    EXPECT_TRUE(player->isAimingWithButton);
    EXPECT_FLOAT_EQ(controller()->m_MouseLook.lookAimSensitivity, 0.5f);  // 1 / zoom 2
    frame(press(&TouchState::aimButtonDown));
    EXPECT_FALSE(player->isAiming());
    EXPECT_FALSE(player->isAimingWithButton);
    EXPECT_FLOAT_EQ(controller()->m_MouseLook.lookAimSensitivity, 1.0f);

    weapon()->currentAmmo(0);
    frame(fire());  // starts the reload
    ASSERT_TRUE(player->isReloading);
    frame(press(&TouchState::aimButtonDown));
    EXPECT_FALSE(player->isAiming());
}

TEST_F(PlayerManagerTest, AimWhileShootFollowsTheFireButtonUnlessTheAimButtonZoomed) {
    PlayerTuning tuning;
    tuning.aimWhileShoot = true;
    spawnPlayer({gun(rifleValues())}, {0, 0, 0}, tuning);
    frame(fire());
    EXPECT_TRUE(player->isAiming());  // holding fire zooms in
    EXPECT_FALSE(player->isAimingWithButton);
    frames(2);  // released: the fire-only zoom ends
    EXPECT_FALSE(player->isAiming());

    frame(press(&TouchState::aimButtonDown));
    frames(3, fire());
    frames(2);
    EXPECT_TRUE(player->isAiming());  // the aim button's zoom stays
}

TEST_F(PlayerManagerTest, WeaponChangeTakesOneSecondAndCyclesTheSlots) {
    spawnPlayer({gun(rifleValues("A")), gun(rifleValues("B"))});
    WeaponsManager* set = player->weaponsManager.get();
    ASSERT_EQ(set->weapons.size(), 2u);
    Weapon* first = weapon();
    player->isAiming(true);
    frame(press(&TouchState::changeWeaponButtonDown));
    EXPECT_TRUE(player->isChangingWeapon);
    EXPECT_FALSE(player->isAiming());
    EXPECT_TRUE(waiting());
    frame(fire());  // firing is refused during the change
    EXPECT_EQ(first->currentAmmo(), 10);
    frame(press(&TouchState::changeWeaponButtonDown));  // no second change
    frames(27);
    EXPECT_EQ(weapon(), first);
    frames(3);
    EXPECT_FALSE(player->isChangingWeapon);
    EXPECT_NE(weapon(), first);
    frame(press(&TouchState::changeWeaponButtonDown));
    frames(32);
    EXPECT_EQ(weapon(), first);  // slot 1 wraps back to slot 0
}

TEST_F(PlayerManagerTest, WithOneGunTheChangeStillWaitsAndReselectsIt) {
    spawnPlayer({gun(rifleValues())});
    Weapon* only = weapon();
    frame(press(&TouchState::changeWeaponButtonDown));
    EXPECT_TRUE(player->isChangingWeapon);
    frames(32);
    EXPECT_FALSE(player->isChangingWeapon);
    EXPECT_EQ(weapon(), only);
}

TEST_F(PlayerManagerTest, CameraZoomsFrom60To30InHalfASecond) {
    spawnPlayer({gun(rifleValues())});
    ASSERT_FLOAT_EQ(camera()->fieldOfView(), 60.0f);
    player->isAiming(true);
    frames(14);
    EXPECT_GT(camera()->fieldOfView(), 30.0f);
    frames(1);  // 15 frames of 1/30 s at 60 degrees per second
    EXPECT_NEAR(camera()->fieldOfView(), 30.0f, 1e-3f);
    player->isAiming(false);
    frames(15);
    EXPECT_NEAR(camera()->fieldOfView(), 60.0f, 1e-3f);
}

TEST_F(PlayerManagerTest, AutomaticFireShootsOnlyAtLiveMortalEnemies) {
    struct Case {
        const char* what;
        int team;
        bool dead, immortal;
        bool shoots;
    };
    const Case cases[] = {{"enemy", 1, false, false, true},
                          {"teammate", 0, false, false, false},
                          {"dead enemy", 1, true, false, false},
                          {"immortal enemy", 1, false, true, false}};
    spawnPlayer({gun(rifleValues())});
    for (const Case& c : cases) {
        Character* target = spawnTarget(c.team, {0, 0, 8}, c.what);
        target->isDead = c.dead;
        target->isImmortal = c.immortal;
        weapon()->currentAmmo(10);
        frames(10);
        EXPECT_EQ(weapon()->currentAmmo() < 10, c.shoots) << c.what;
        GameObject::destroy(target->gameObject());
        frame();
    }
}

TEST_F(PlayerManagerTest, ChargeShotGunFiresOnlyOnceChargedAndDecaysWithoutTarget) {
    WeaponDefinition d = rifleValues("Charger");
    d.chargeShotWeapon = true;
    d.fireRate = 0.5f;
    d.recoil = 0.0f;  // the view stays on the enemy after the shot
    spawnPlayer({gun(d)});
    Character* enemy = spawnTarget(1, {0, 0, 8});
    Weapon* w = weapon();
    w->fireTimer = w->fireRate;
    frames(14);  // 14 frames of 1/30 s: not yet charged
    EXPECT_EQ(w->currentAmmo(), 10);
    EXPECT_GT(w->chargeShotLoading, 0.9f);
    frames(3);
    EXPECT_EQ(w->currentAmmo(), 9);
    EXPECT_LT(w->chargeShotLoading, 0.1f);
    frames(10);  // charging again
    const float charged = w->chargeShotLoading;
    GameObject::destroy(enemy->gameObject());
    frames(30);
    // One more frame of charge before the enemy goes at the end of that frame, then 29 frames of decay.
    EXPECT_NEAR(w->chargeShotLoading, charged + 1.0f / 15.0f - 0.7f * 29.0f / 30.0f, 0.02f);
}

TEST_F(PlayerManagerTest, AssistedAimPullsTowardTheNearestAimPointOfAVisibleEnemy) {
    spawnPlayer({gun(rifleValues())});
    MouseLook& look = controller()->m_MouseLook;
    // An enemy slightly right of the crosshair, 10 m ahead: its head is level with the eyes, so the head is
    // the aim point nearest the view's line.
    Character* enemy = spawnTarget(1, {0.3f, 0, 10});
    frame();
    EXPECT_GT(look.assistedAimY, 0.0f);  // turn right
    EXPECT_LT(std::abs(look.assistedAimX), 0.05f);
    EXPECT_NEAR(look.assistedAimY, 0.08f * glm::degrees(std::atan2(0.3f, 10.0f)), 0.02f);

    enemy->team(0);  // a teammate gives nothing
    frame();
    EXPECT_EQ(look.assistedAimX, 0.0f);
    EXPECT_EQ(look.assistedAimY, 0.0f);
    enemy->team(1);

    // Looking down at the enemy's legs: the hips are now the nearest point, and the view is pulled up.
    const glm::quat down = angleAxis(5.0f, kRight);
    look.m_CameraTargetRot = down;
    camera()->gameObject()->localRotation(down);
    frame();
    EXPECT_GT(look.assistedAimX, 0.0f);

    // A beam in front of the head (above the cast's path) hides the head point: nothing.
    wall({0, 1.75f, 5}, {3, 0.3f, 0.2f});
    frame();
    EXPECT_EQ(look.assistedAimX, 0.0f);
    EXPECT_EQ(look.assistedAimY, 0.0f);

    // A wall in front of the whole enemy: nothing either.
    wall({0, 1, 7}, {4, 2, 0.2f});
    look.m_CameraTargetRot = glm::quat(1, 0, 0, 0);
    camera()->gameObject()->localRotation(glm::quat(1, 0, 0, 0));
    frame();
    EXPECT_EQ(look.assistedAimY, 0.0f);
}

TEST_F(PlayerManagerTest, AssistedAimClearsWhenTheCameraOrTheGunGoes) {
    spawnPlayer({gun(rifleValues())});
    MouseLook& look = controller()->m_MouseLook;
    spawnTarget(1, {0.3f, 0, 10});
    const auto assisted = [&] { return look.assistedAimX != 0.0f || look.assistedAimY != 0.0f; };
    frame();
    ASSERT_TRUE(assisted());

    GameObject* eye = camera()->gameObject();
    eye->tag = "Untagged";  // no main camera
    frame();
    EXPECT_FALSE(assisted()) << "the last offset kept turning the view without a camera";
    eye->tag = "MainCamera";
    frame();
    ASSERT_TRUE(assisted());

    GameObject::destroy(weapon()->gameObject());
    frames(2);
    EXPECT_FALSE(assisted()) << "the last offset kept turning the view without a gun";
}

TEST_F(PlayerManagerTest, DamageKillsBeforeTheHurtSoundAndIsIgnoredWhileImmortal) {
    spawnPlayer({gun(rifleValues())}, {0, 0, 0}, PlayerTuning{}, true);
    Character* enemy = spawnTarget(1, {5, 0, 0});
    HealthManager* health = player->healthManager.get();
    AudioSource* audio = player->audioSource.get();
    const std::size_t sounds = audio->oneShotCount();
    player->getDamage(100, enemy);  // just born: immortal
    EXPECT_EQ(health->health(), 500);
    EXPECT_EQ(audio->oneShotCount(), sounds);

    player->isImmortal = false;
    player->getDamage(120, enemy);
    EXPECT_EQ(health->health(), 380);
    EXPECT_EQ(audio->oneShotCount(), sounds + 1);
    auto markers = [&] { return player->gameObject()->getComponentsInChildren<HitDirectionUI>().size(); };
    EXPECT_EQ(markers(), 1u);

    player->getDamage(1000, enemy);
    EXPECT_EQ(health->health(), 0);
    EXPECT_TRUE(player->isDead);
    EXPECT_EQ(markers(), 1u);      // the same shooter's marker is reused
    player->getDamage(10, enemy);  // dead: ignored
    EXPECT_EQ(audio->oneShotCount(), sounds + 2);
}

TEST_F(PlayerManagerTest, ChoosingAGunKeepsTheNewFighterImmortalUntilItFiresOrTenSecondsPass) {
    // The weapon-selection panel as the match scene has it: open from the start.
    GameObject* panelRoot = GameObject::create("Weapon Selection");
    GameObject* panel = GameObject::create("Panel", panelRoot);
    auto* select = panelRoot->addComponent<SelectWeaponUI>();
    select->selectWeaponPanel = panel;
    ASSERT_TRUE(select->isOpen());

    struct Case {
        const char* name;
        bool panelOpen;
        double fireAt;  // seconds after the birth; negative: never
        double mortalAt;
    };
    for (const Case& c : {Case{"panel closed", false, -1, 2.0}, Case{"panel open", true, -1, 10.0},
                          Case{"fires from the open panel", true, 5.0, 5.0},
                          Case{"fires within the two seconds", true, 1.0, 2.0}}) {
        SCOPED_TRACE(c.name);
        panel->setActive(c.panelOpen);
        spawnPlayer({gun(rifleValues())}, {0, 0, 0}, PlayerTuning{}, true);
        Character* enemy = spawnTarget(1, {5, 0, 0});
        const double born = engine.time().time() - engine.time().deltaTime();
        const auto age = [&] { return engine.time().time() - born; };
        double mortalAt = -1;
        bool fired = false;
        while (mortalAt < 0 && age() < 12) {
            if (!fired && c.fireAt >= 0 && age() >= c.fireAt) {
                fired = true;
                player->shot();  // automatic fire runs also while the panel pauses the input
                ASSERT_EQ(weapon()->currentAmmo(), 9);
            }
            if (!player->isImmortal) mortalAt = age();
            engine.step();
        }
        EXPECT_NEAR(mortalAt, c.mortalAt, 0.05);
        player->getDamage(120, enemy);
        EXPECT_EQ(player->healthManager->health(), 380) << "mortal again";
        GameObject::destroy(player->gameObject());
        GameObject::destroy(enemy->gameObject());
        engine.step();
    }
}

TEST_F(PlayerManagerTest, WhileDeadTheFrameTickDoesNothing) {
    spawnPlayer({gun(rifleValues())});
    player->isAiming(true);
    player->die(nullptr);
    EXPECT_FALSE(player->isAiming());
    const float fov = camera()->fieldOfView();
    player->isAiming(true);  // the zoom target changes, but a dead player's cameras do not move
    frames(10, fire());
    EXPECT_EQ(camera()->fieldOfView(), fov);
    EXPECT_EQ(weapon()->currentAmmo(), 10);
}

}  // namespace
}  // namespace zt::test
