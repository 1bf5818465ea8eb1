// A bot that is shot turns on its shooter whichever of the two ticks first in the frame. Fighters tick in
// creation order and Blue's are made first, so a Red bot's hit on a Blue bot lands after the victim's own
// tick: the flag must outlive that frame until the victim has seen it.
#include <gtest/gtest.h>

#include "bots/BotArena.h"
#include "match/HealthManager.h"
#include "platform/core/GameObject.h"
#include "weapons/WeaponHitManager.h"

namespace zt::test {
namespace {

class UnderFire : public ::testing::TestWithParam<int> {};

TEST_P(UnderFire, AShotBotTurnsOnItsShooterWhicheverOfThemTicksFirst) {
    const int victimTeam = GetParam();
    BotArena arena;
    {
        ConstructionScope scope;
        GameObject::create("Weapon Hits")->addComponent<WeaponHitManager>();  // shots deal damage
    }
    BotTuning blind;
    blind.seeAngle = 1.0f;  // the victim learns of the shooter only from the hit
    const glm::vec3 victimAt{0, 0, 0}, shooterAt{0, 0, -12};
    // Blue first: creation order is tick order.
    AIHuman* blue = arena.spawnBot(0, victimTeam == 0 ? victimAt : shooterAt, 0.0f,
                                   victimTeam == 0 ? blind : BotTuning{});
    AIHuman* red = arena.spawnBot(1, victimTeam == 1 ? victimAt : shooterAt, 0.0f,
                                  victimTeam == 1 ? blind : BotTuning{});
    AIHuman* victim = victimTeam == 0 ? blue : red;
    AIHuman* shooter = victimTeam == 0 ? red : blue;
    ASSERT_TRUE(arena.waitUntilMortal(*victim));
    ASSERT_TRUE(arena.waitUntilMortal(*shooter));

    // The victim roams with its back to the shooter, which attacks it from behind.
    arena.freeze(*victim, victimAt, 0.0f);
    victim->machine()->play();
    arena.freeze(*shooter, shooterAt, 0.0f);
    FSMhuman& fsm = *shooter->machine();
    fsm.play();
    fsm.targetToAttack = SpottedCharacters(victim, victim->spotPoints->child(0), 0.0f);
    fsm.current()->changeState(&shooter->attack);

    HealthManager& health = *victim->healthManager;
    ASSERT_TRUE(arena.stepUntil([&] { return health.health() < health.maxHealth; }, 300)) << "never hit";
    FSMhuman& victimFsm = *victim->machine();
    EXPECT_NE(victimFsm.current(), &victim->attack) << "it never saw the shooter";
    // The hit is read by the victim's next own tick: in this frame when it ticks after the shooter, in
    // the next when it ticked before.
    EXPECT_TRUE(arena.stepUntil(
        [&] {
            return victimFsm.current() == &victim->chase &&
                   victimFsm.targetToAttack.getCharacter().get() == shooter;
        },
        1))
        << "the victim ignored the hit";
    EXPECT_TRUE(arena.stepUntil([&] { return !victim->underShot(); }, 1)) << "and the flag is cleared";
}

INSTANTIATE_TEST_SUITE_P(VictimTeam, UnderFire, ::testing::Values(0, 1),
                         [](const auto& p) { return p.param == 0 ? "BlueShotByRed" : "RedShotByBlue"; });

}  // namespace
}  // namespace zt::test
