// The shipped look tuning against the shipped guns: one shot of any gun, standing, kicks the view up by a
// few degrees and the kick is over within a quarter of a second. Recoil is an amount per frame that only
// decays at the template's damping speed, so a damping that is slow for the guns' recoil values keeps the
// view climbing for seconds after a single shot (a sniper shot would point it at the sky).
#include "player/PlayerTestWorld.h"
#include "player/PlayerTuning.h"
#include "weapons/WeaponsPrefabs.h"

namespace zt::test {
namespace {

class RecoilTuningTest : public PlayerTestWorld {
  protected:
    ~RecoilTuningTest() override { WeaponsPrefabs::instance.reset(); }
    float pitchUp() const {
        const glm::vec3 f = controller()->m_MouseLook.m_CameraTargetRot * kForward;
        return glm::degrees(std::asin(std::clamp(f.y, -1.0f, 1.0f)));
    }
};

TEST_F(RecoilTuningTest, OneShotOfAnyShippedGunKicksTheViewBrieflyAndModestly) {
    ASSERT_NE(loadWeaponsPrefabs(), nullptr);
    const std::vector<WeaponTemplate> guns = WeaponsPrefabs::instance->allWeapons;
    ASSERT_FALSE(guns.empty());
    const PlayerTuning& tuning = PlayerTuning::standard();
    for (const WeaponTemplate& t : guns) {
        spawnPlayer({t}, {0, 0, 0}, tuning);
        Weapon* w = weapon();
        SCOPED_TRACE(w->weaponName);
        frames(static_cast<int>(w->fireRate * 30) + 2);  // the gun is ready
        const float before = pitchUp();
        frame(fire());
        ASSERT_EQ(w->currentAmmo(), w->magazine - 1);
        frames(8);  // a quarter of a second
        const float kick = pitchUp() - before;
        frames(30);
        EXPECT_NEAR(pitchUp() - before, kick, 1e-3f) << "the view still climbs after a quarter second";
        EXPECT_GT(kick, 0.0f);
        EXPECT_LT(kick, 4.0f * w->recoil + 0.5f) << "kick of one shot, degrees";
        GameObject::destroy(player->gameObject());
        engine.step();
    }
}

}  // namespace
}  // namespace zt::test
