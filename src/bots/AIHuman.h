#pragma once
// The bot fighter. It walks on the navigation mesh with an agent that only plans (the body leads and
// the agent follows it), moves its body with a character mover, turns and animates its body through
// its ThirdPersonManager, fights with the gun in its WeaponsManager, and decides what to do with its
// state machine. Only the master client runs bots.
//
// Hooks: onCreate finds its partners and builds its actions and machine; onStart (the first enable)
// picks a random gun for life and is born; every frame it feeds the walking animation and steps the
// machine (also while dead: the stopped machine then does nothing); every physics step it runs the
// current state's movement.
#include <glm/glm.hpp>
#include <memory>

#include "bots/AIActions.h"
#include "bots/Attack.h"
#include "bots/Chase.h"
#include "bots/FSMhuman.h"
#include "bots/LookAround.h"
#include "bots/SkillTuning.h"
#include "bots/WanderWP.h"
#include "match/Character.h"
#include "platform/core/Routine.h"

namespace zt {

class CharacterMover;
class NavMeshAgent;
class ThirdPersonManager;
class Weapon;

class AIHuman : public Character {
  public:
    /// Partners on the same scene object, found when the bot is created.
    NavMeshAgent* agent = nullptr;
    ThirdPersonManager* tpsManager = nullptr;
    CharacterMover* characterController = nullptr;
    /// The current movement command (world units per second), written by movePlayer.
    glm::vec3 moveDir{0};
    std::unique_ptr<AIActions> actions;

    // ---- template values ----------------------------------------------------------------------------
    /// An aim point is seen only while strictly closer than this to the line of sight (degrees).
    float seeAngle = 60.0f;
    /// How strongly the bot's own speed spreads its shots.
    float shotSpread = 1.0f;
    /// The share of the gun's range within which a target is attacked rather than chased.
    float chaseAttackRangeRatio = 0.8f;
    /// Remaining path distance below which the bot stops walking: 2.5 × the agent's radius, set when the
    /// bot is created (a template value is overwritten).
    float movingPrecision = 1.0f;

    /// True from a hit until the end of the frame in which the bot's own frame tick has seen it: the end
    /// of that frame when the bot ticks after the hit, the end of the next one when it had already ticked
    /// (a hit from a fighter that ticks later, or from the network).
    bool underShot() const { return _underShot; }
    /// Stores the flag and starts a disableUnderShot routine.
    void underShot(bool value);
    /// The fighter that damaged the bot last.
    Handle<Character> underShotCharacter;

    /// Turn speeds of pitch and heading (degrees per second).
    float rotationSpeedX = 120.0f;
    float rotationSpeedY = 240.0f;

    // The machine's states, with their template values.
    WanderWP wanderWP;
    LookAround lookAround;
    Attack attack;
    Chase chase;

    void getDamage(int damage, Character* shooter) override;
    void die(Character* shooter) override;
    void born() override;
    /// Stops the machine, the body and the agent.
    void stop();
    /// The walking animation's input: the mover's velocity over the agent's speed, in the bot's axes.
    void updateAnimation();
    /// Clears the under-fire flag at the end of the first frame in which the bot's own tick has run
    /// since the flag was set.
    Routine disableUnderShot();

    /// The skill level the bot plays at and what it changes. Normal (the default) changes nothing.
    BotSkill skill() const { return _skill; }
    const SkillTuning& skillTuning() const { return _skillTuning; }
    /// Plays at `skill` with `tuning`; the speed factors are applied to the template's values. Called once,
    /// when the bot is first enabled, with the level of the room it plays in.
    void useSkill(BotSkill skill, const SkillTuning& tuning);

    FSMhuman* machine() const { return fsm.get(); }
    /// The viewpoint and line of fire (the body's eyes).
    GameObject* eyes() const;
    /// The selected gun, or null before the bot has one.
    Weapon* weapon() const;
    /// The selected gun's range (0 without a gun).
    float weaponRange() const;

  protected:
    void onCreate() override;
    void onStart() override;
    void onFrame() override;
    void onPhysicsStep() override;

  private:
    // The gun (AIHumanWeapons.cpp).
    /// Draws one gun uniformly from the catalogue and gives it to the bot for life.
    void armWithRandomGun();
    void refillMagazines();

    bool _underShot = false;
    bool _underShotSeen = false;  // the bot's own frame tick has run since the flag was last set
    BotSkill _skill = BotSkill::normal;
    SkillTuning _skillTuning;
    std::unique_ptr<FSMhuman> fsm;
    bool _incomplete = false;  // the template lacks a partner: the bot stays inert
};

}  // namespace zt
