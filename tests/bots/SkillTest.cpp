// Skill levels: the room's level reaches the bots spawned in it (a missing or unusable value plays
// Normal), Normal leaves the template exactly as it is, the shipped Easy holds its first shot back for
// its reaction time and scatters its early shots more than later ones, and the tuning file is read per
// level with bad values kept at the defaults.
#include <gtest/gtest.h>

#include <algorithm>

#include "bots/BotArena.h"
#include "bots/BotTemplate.h"
#include "bots/SkillTuning.h"
#include "match/HealthManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/wire/Value.h"
#include "support/LogCapture.h"
#include "weapons/Weapon.h"
#include "weapons/WeaponHitManager.h"

namespace zt::test {
namespace {

TEST(SkillTest, BotsTakeTheRoomsLevelAndAnUnusableOnePlaysNormal) {
    struct Case {
        const char* name;
        std::optional<net::Value> property;
        BotSkill expected;
        bool warned;
    };
    const Case cases[] = {
        {"no room property", std::nullopt, BotSkill::normal, false},
        {"Easy", net::Value("Easy"), BotSkill::easy, false},
        {"hard, any case", net::Value("hard"), BotSkill::hard, false},
        {"an unknown name", net::Value("Expert"), BotSkill::normal, true},
        {"not a string", net::Value(int32_t{2}), BotSkill::normal, true},
    };
    const BotTuning tuning;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        BotArena arena;
        if (c.property) arena.roomSkillValue(*c.property);
        AIHuman* bot = arena.spawnBot(1, {0, 0, 5});
        arena.step();
        EXPECT_EQ(bot->skill(), c.expected);
        const SkillTuning& level = SkillTuning::standard(c.expected);
        EXPECT_EQ(bot->skillTuning(), level);
        EXPECT_FLOAT_EQ(bot->rotationSpeedY, tuning.rotationSpeedY * level.turnSpeedFactor);
        EXPECT_FLOAT_EQ(bot->attack.minReactivity, tuning.attackMinReactivity * level.lookPointSpeedFactor);
        EXPECT_EQ(log.contains("not Easy, Normal or Hard"), c.warned);
    }
    EXPECT_TRUE(SkillTuning::standard(BotSkill::normal).isNeutral()) << "Normal is the template itself";
    EXPECT_FALSE(SkillTuning::standard(BotSkill::easy).isNeutral());
    EXPECT_FALSE(SkillTuning::standard(BotSkill::hard).isNeutral());
}

/// A fighter that stands still and keeps every hit in its health.
class Target : public Character {
  public:
    void getDamage(int damage, Character*) override { healthManager->getDamage(damage); }
};

/// An attacking bot 12 m from a tough target straight ahead, which appears once the bot is mortal and
/// frozen (so the engagement starts with the attack); what each shot that went off did.
struct ShotLog {
    struct Shot {
        double engaged;  // seconds since the line of fire first rested on the dummy
        bool hit;
    };
    std::vector<Shot> shots;
    double firstShotAfter = -1;  // seconds from the attack's first frame
};

ShotLog attackADummy(BotSkill skill, double seconds, uint64_t seed = 7) {
    BotArena arena(seed);
    {
        ConstructionScope scope;
        GameObject::create("Weapon Hits")->addComponent<WeaponHitManager>();
    }
    arena.roomSkill(skill);
    AIHuman* bot = arena.spawnBot(0, {0, 0, -10});
    EXPECT_TRUE(arena.waitUntilMortal(*bot));
    arena.freeze(*bot, {0, 0, -10}, 0.0f);
    arena.step(20);  // the body turns to the frozen heading
    Character* dummy = nullptr;
    {
        ConstructionScope scope;
        GameObject* root = GameObject::create("Target");
        root->layer(layers::character);
        root->position({0, 0, 2});
        root->addComponent<CapsuleCollider>(BotBodySize::radius, BotBodySize::height)
            ->center({0, BotBodySize::height * 0.5f, 0});
        root->addComponent<HealthManager>();
        GameObject* points = GameObject::create("SpotPoints", root);
        for (glm::vec3 p : BotBodySize::aimPoints)
            GameObject::create("aim", points)->localPosition(p);
        dummy = root->addComponent<Target>();
        dummy->type = CharacterType::humanAI;
        dummy->spotPoints = points;
        dummy->team(1);
    }
    arena.step();
    HealthManager& health = *dummy->healthManager;
    health.maxHealth = 1000000;
    health.setHealth(health.maxHealth);
    FSMhuman& fsm = *bot->machine();
    fsm.play();
    fsm.targetToAttack = SpottedCharacters(dummy, dummy->spotPoints->child(0), 0.0f);
    fsm.current()->changeState(&bot->attack);
    arena.stepUntil([&] { return fsm.current() == &bot->attack; }, 5);

    ShotLog log;
    Weapon& gun = *bot->weapon();
    const double start = arena.engine.time().time();
    while (arena.engine.time().time() - start < seconds) {
        const int ammo = gun.currentAmmo(), before = health.health();
        arena.step();
        if (gun.currentAmmo() >= ammo) continue;  // no shot, or the reload refilled it
        const double now = arena.engine.time().time();
        if (log.firstShotAfter < 0) log.firstShotAfter = now - start;
        log.shots.push_back({bot->actions->engagedSeconds(), health.health() < before});
    }
    return log;
}

double hitShare(const ShotLog& log, double from, double to) {
    int shots = 0, hits = 0;
    for (const ShotLog::Shot& s : log.shots)
        if (s.engaged >= from && s.engaged < to) {
            ++shots;
            hits += s.hit ? 1 : 0;
        }
    return shots ? static_cast<double>(hits) / shots : -1;
}

TEST(SkillTest, EasyWaitsItsReactionTimeAndItsAimSettlesAsTheEngagementGoesOn) {
    const SkillTuning& easy = SkillTuning::standard(BotSkill::easy);
    ASSERT_GT(easy.reactionTime, 0.1f);
    ASSERT_GT(easy.aimError, 0.2f);
    const double frame = 1.0 / 30.0;

    const ShotLog normal = attackADummy(BotSkill::normal, 3.0);
    ASSERT_FALSE(normal.shots.empty());
    EXPECT_LE(normal.firstShotAfter, 3 * frame) << "Normal fires at once";
    EXPECT_LT(normal.shots.front().engaged, frame);
    EXPECT_EQ(hitShare(normal, 0, 100), 1.0) << "and a standing Normal bot never misses a standing target";

    // Several engagements, for enough early shots.
    ShotLog log;
    std::vector<double> firstShots;
    for (uint64_t seed = 1; seed <= 6; ++seed) {
        const ShotLog one = attackADummy(BotSkill::easy, 5.0, seed);
        ASSERT_FALSE(one.shots.empty());
        // No shot before the line of fire has rested on the target for the reaction time (the first
        // comes on the next frame after it, or as soon as the swinging aim is back on the target).
        EXPECT_GE(one.shots.front().engaged, easy.reactionTime - 1e-6) << "seed " << seed;
        EXPECT_LT(one.shots.front().engaged, easy.reactionTime + 0.5) << "seed " << seed;
        firstShots.push_back(one.shots.front().engaged);
        log.shots.insert(log.shots.end(), one.shots.begin(), one.shots.end());
    }
    std::sort(firstShots.begin(), firstShots.end());
    EXPECT_NEAR(firstShots[firstShots.size() / 2], easy.reactionTime, frame + 1e-6) << "mostly at once";
    // The error's radius halves every half-life: early shots miss often, late ones hardly.
    const double early = hitShare(log, 0, easy.reactionTime + easy.aimErrorHalfLife);
    const double late = hitShare(log, easy.reactionTime + 3 * easy.aimErrorHalfLife, 100);
    ASSERT_GE(early, 0);
    ASSERT_GE(late, 0);
    EXPECT_LT(early, 0.8);
    EXPECT_GT(late, 0.95);
    EXPECT_FLOAT_EQ(easy.aimErrorAfter(2 * easy.aimErrorHalfLife), easy.aimError / 4);
}

TEST(SkillTest, TheTuningFileIsReadPerLevelAndBadValuesKeepTheDefaults) {
    LogCapture log;
    const std::string text =
        R"({"easy": {"reactionTime": 0.5, "aimAtChest": true, "turnSpeedFactor": 0},
            "hard": {"viewAngleFactor": 1.5, "aimError": "lots"}})";
    const SkillTuning easy = SkillTuning::parse(text, "skill.json", BotSkill::easy);
    EXPECT_FLOAT_EQ(easy.reactionTime, 0.5f);
    EXPECT_TRUE(easy.aimAtChest);
    EXPECT_FLOAT_EQ(easy.turnSpeedFactor, 1.0f) << "0 is out of range";
    const SkillTuning hard = SkillTuning::parse(text, "skill.json", BotSkill::hard);
    EXPECT_FLOAT_EQ(hard.viewAngleFactor, 1.5f);
    EXPECT_FLOAT_EQ(hard.aimError, 0.0f);
    EXPECT_TRUE(SkillTuning::parse(text, "skill.json", BotSkill::normal).isNeutral());
    EXPECT_TRUE(log.contains("easy.turnSpeedFactor"));
    EXPECT_TRUE(log.contains("hard.aimError"));
}

}  // namespace
}  // namespace zt::test
