#pragma once
// A headless arena for the local player's tests: the engine on its fixed step and seed 7 with physics,
// animation and the null audio device; a floor; the touch hub, switched off so that a test writes its fields
// as the hub would each frame; the player built from the game's own template with test guns; and simple
// targets: capsules on the layer "Character" with aim points and health.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "match/Character.h"
#include "match/HealthManager.h"
#include "match/InputPause.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/MathUtil.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterMover.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Camera.h"
#include "platform/ui/UiSystem.h"
#include "player/FirstPersonController.h"
#include "player/MobileInputSwitch.h"
#include "player/PlayerManager.h"
#include "player/PlayerTemplate.h"
#include "support/SmallArena.h"
#include "support/StandInFighter.h"
#include "ui/WaitAnimation.h"
#include "weapons/GunTemplates.h"
#include "weapons/Weapon.h"
#include "weapons/WeaponsManager.h"

namespace zt::test {

/// A rifle: damage 35, magazine 10, 0.1 s between shots, 1 s reload, zoom 2, range 60.
inline WeaponDefinition rifleValues(const std::string& name = "TestRifle") {
    WeaponDefinition d;
    d.weaponName = name;
    d.damage = 35;
    d.magazine = 10;
    d.reloadDuration = 1.0f;
    d.aimZoom = 2.0f;
    d.spread = 0.01f;
    d.recoil = 0.5f;
    d.headShotMultiplier = 1.5f;
    d.fireRate = 0.1f;
    d.range = 60.0f;
    d.weaponIcon = ui::Texture::white();
    return d;
}

inline WeaponTemplate gun(WeaponDefinition d) {
    return defineGunTemplate(std::make_shared<const WeaponDefinition>(std::move(d)));
}

inline void addPhysicsWorld(Engine& engine) {
    engine.addSubsystem<PhysicsWorld>();
}

/// Whether the fighter's mover stood on something after its last move.
inline bool grounded(const Component& onFighter) {
    const CharacterMover* mover = onFighter.getComponent<CharacterMover>();
    return mover && mover->isGrounded();
}

/// What the touch hub holds in one frame.
struct TouchState {
    glm::vec2 leftScreenAxis{0};
    glm::vec2 rightScreenAxis{0};
    bool jumpButtonDown = false;
    bool shotButtonPressed = false;
    bool reloadButtonDown = false;
    bool changeWeaponButtonDown = false;
    bool aimButtonDown = false;
};

class PlayerTestWorld : public ::testing::Test {
  protected:
    PlayerTestWorld() : engine({.headless = true, .seed = 7, .memoryPrefs = true}) {
        addPhysicsWorld(engine);
        engine.addSubsystem<AnimationSystem>();
        engine.addSubsystem<AudioSystem>(AudioSystem::Output::null);
        ui::installUi(engine);
        addFloor(80, 80);
        // The hub does not tick: a test writes its fields as its frame tick would.
        GameObject* controls = GameObject::create("Controls");
        hub = controls->addComponent<MobileInputSwitch>();
        hub->desktopControls = false;
        hub->enabled(false);
        InputPause::paused = false;
    }
    ~PlayerTestWorld() override { InputPause::paused = false; }

    /// The player from the game's template at `position`, facing +z, after its first frame. Its birth's
    /// immortality is lifted unless `keepImmortal`.
    PlayerManager* spawnPlayer(std::vector<WeaponTemplate> guns, glm::vec3 position = {0, 0, 0},
                               PlayerTuning tuning = PlayerTuning{}, bool keepImmortal = false) {
        PlayerTemplateSetup setup;
        setup.tuning = tuning;
        setup.weapons = std::move(guns);
        GameObject* root = definePlayerTemplate(setup).instantiate(position, glm::quat(1, 0, 0, 0));
        player = root->getComponent<PlayerManager>();
        engine.step();
        if (!keepImmortal) player->isImmortal = false;
        return player.get();
    }

    /// A capsule fighter of `team` standing at `position` (feet), with head, chest and hip points.
    Character* spawnTarget(int team, glm::vec3 position, const char* name = "Target") {
        GameObject* root;
        StandInFighter* target;
        {
            ConstructionScope scope;
            root = GameObject::create(name);
            root->layer(layers::character);
            root->position(position);
            addMover(*root);
            root->addComponent<HealthManager>();
            target = root->addComponent<StandInFighter>();
            target->type = CharacterType::humanAI;
            target->death = StandInFighter::Death::none;  // the player's tests look at its health
            GameObject* spots = GameObject::create("SpotPoints", root);
            GameObject::create("Head", spots)->localPosition({0, 1.6f, 0});
            GameObject::create("Chest", spots)->localPosition({0, 1.2f, 0});
            GameObject::create("Hips", spots)->localPosition({0, 0.9f, 0});
            target->spotPoints = spots;
        }
        target->team(team);
        engine.step();
        target->isImmortal = false;
        return target;
    }

    GameObject* wall(glm::vec3 centre, glm::vec3 size) { return addBox(centre, size); }

    Weapon* weapon() const { return player->weaponsManager->currentWeapon.get(); }
    FirstPersonController* controller() const { return player->controller.get(); }
    Camera* camera() const { return player->cameras.front().get(); }
    Animator* waitAnimator() const { return player->waitAnimation->getComponent<Animator>(); }
    bool waiting() const { return waitAnimator()->currentStateName(0) == "WaitAnimation"; }

    /// One frame with this touch state (one-frame presses last only this frame).
    void frame(TouchState touch = {}) {
        hub->leftScreenAxis = touch.leftScreenAxis;
        hub->rightScreenAxis = touch.rightScreenAxis;
        hub->jumpButtonDown = touch.jumpButtonDown;
        hub->shotButtonPressed = touch.shotButtonPressed;
        hub->reloadButtonDown = touch.reloadButtonDown;
        hub->changeWeaponButtonDown = touch.changeWeaponButtonDown;
        hub->aimButtonDown = touch.aimButtonDown;
        engine.step();
    }
    void frames(int n, TouchState touch = {}) {
        for (int i = 0; i < n; ++i)
            frame(touch);
    }
    static TouchState fire() {
        TouchState t;
        t.shotButtonPressed = true;
        return t;
    }
    static TouchState press(bool TouchState::*button) {
        TouchState t;
        t.*button = true;
        return t;
    }
    static TouchState stick(glm::vec2 axis) {
        TouchState t;
        t.leftScreenAxis = axis;
        return t;
    }

    Engine engine;
    Handle<MobileInputSwitch> hub;
    Handle<PlayerManager> player;
};

}  // namespace zt::test
