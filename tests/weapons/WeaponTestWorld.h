#pragma once
// A headless arena for gun tests: the engine on its fixed step and seed 7, the physics world, the
// animation service and the null audio device; a floor, a wall 10 m ahead, the scene's hit manager, and
// fighters built like the game's: a capsule on the fighter's layer, aim points (head at 1.6 m), a body
// whose animator carries the weapon states ("Idle", "Aim", "Shot", "ShotAim", "Reload" with its
// ReloadState, "Die") and a rig with "Hips", "Spine", "Hand", "Gun" and "Mag" bones, and a weapon set
// holding guns under the hand.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "match/Character.h"
#include "match/HealthManager.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleEmitter.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/models/GunModels.h"
#include "player/DamageText.h"
#include "support/StandInFighter.h"
#include "weapons/ArenaHooks.h"
#include "weapons/GunTemplates.h"
#include "weapons/RecoilReceiver.h"
#include "weapons/ReloadState.h"
#include "weapons/Weapon.h"
#include "weapons/WeaponHitManager.h"
#include "weapons/WeaponsManager.h"

namespace zt::test {

/// Records the recoil a gun hands over.
class RecordingRecoil : public Component, public RecoilReceiver {
  public:
    std::vector<glm::vec2> kicks;
    void addRecoil(float vertical, float horizontal) override { kicks.emplace_back(vertical, horizontal); }
};

/// The gun values tests start from: a rifle of damage 35, magazine 10, 0.1 s between shots, 2 s reload.
inline WeaponDefinition testGunValues(const std::string& name) {
    WeaponDefinition d;
    d.weaponName = name;
    d.damage = 35;
    d.magazine = 10;
    d.reloadDuration = 2.0f;
    d.aimZoom = 1.5f;
    d.spread = 0.01f;
    d.recoil = 1.0f;
    d.headShotMultiplier = 1.5f;
    d.fireRate = 0.1f;
    d.range = 50.0f;
    d.shotSound = std::make_shared<AudioClip>("shot", std::vector<float>(441, 0.5f));
    d.startReloadSound = std::make_shared<AudioClip>("reload_start", std::vector<float>(22050, 0.2f));
    d.endReloadSound = std::make_shared<AudioClip>("reload_end", std::vector<float>(22050, 0.2f));
    d.animationSetFP = std::make_shared<AnimationSet>(name + ".fp");
    d.animationSetTP = std::make_shared<AnimationSet>(name + ".tp");
    d.weaponIcon = ui::Texture::white();
    return d;
}

inline WeaponTemplate testGun(WeaponDefinition d) {
    return defineGunTemplate(std::make_shared<const WeaponDefinition>(std::move(d)));
}

/// The fighters' animator: the states and parameters the guns and bodies use. "Reload" lasts 1 s at
/// speed 1, runs at "ReloadSpeed", refills at 0.6 of its length, and starts on a body from the "Reload"
/// bool; one-shot states return to "Idle" (or "Aim") when done.
inline ControllerPtr fighterController() {
    static const ControllerPtr controller = [] {
        auto c = std::make_shared<AnimatorController>();
        c->parameter("MoveSpeedX", ParameterType::floatValue)
            .parameter("MoveSpeedZ", ParameterType::floatValue)
            .parameter("MoveMagnitude", ParameterType::floatValue)
            .parameter("Reload", ParameterType::boolValue)
            .parameter("ReloadSpeed", ParameterType::floatValue, 1.0f);
        auto clip = [&](const char* name, float length, bool loop) {
            auto k = std::make_shared<AnimationClip>(name, length, loop);
            k->euler("Spine", 0, {0, 0, 0});
            k->euler("Spine", length, {name == std::string("Die") ? 80.0f : 5.0f, 0, 0});
            c->clip(k);
        };
        clip("Idle", 1, true);
        clip("Aim", 1, true);
        clip("Shot", 0.2f, false);
        clip("ShotAim", 0.2f, false);
        clip("Reload", 1, false);
        clip("Die", 1, false);
        auto& layer = c->layer("Base");
        layer.defaultState = "Idle";
        for (const char* s : {"Idle", "Aim", "Shot", "ShotAim", "Die"})
            layer.states.push_back({.name = s, .clip = s});
        AnimatorStateDef reload{.name = "Reload", .clip = "Reload", .speedParameter = "ReloadSpeed"};
        reload.behaviours.push_back([] { return ReloadState::make(0.6f); });
        layer.states.push_back(std::move(reload));
        layer.transitions.push_back(
            {.from = "Shot", .to = "Idle", .hasExitTime = true, .exitTime = 1, .duration = 0.05f});
        layer.transitions.push_back(
            {.from = "ShotAim", .to = "Aim", .hasExitTime = true, .exitTime = 1, .duration = 0.05f});
        layer.transitions.push_back(
            {.from = "Reload", .to = "Idle", .hasExitTime = true, .exitTime = 1, .duration = 0.05f});
        layer.transitions.push_back({.from = "",
                                     .to = "Reload",
                                     .conditions = {{"Reload", ConditionMode::ifTrue}},
                                     .duration = 0.05f});
        return c;
    }();
    return controller;
}

struct FighterSpec {
    int team = 0;
    int layer = layers::character;
    glm::vec3 position{0};
    CharacterType type = CharacterType::humanAI;
    std::vector<WeaponTemplate> guns;
    bool noUI = true;
    bool animTP = true;
    bool withMag = true;  ///< the rig has a "Mag" bone
    bool recoil = false;  ///< the fighter has a first-person look that takes recoil
};

struct Fighter {
    Handle<GameObject> root;
    Handle<StandInFighter> character;
    Handle<WeaponsManager> weapons;
    Handle<Animator> animator;
    Handle<SkinnedMeshRenderer> rig;
    Weapon* gun() const { return weapons->currentWeapon.get(); }
    GameObject* bone(const char* name) const { return root->find(std::string("Body/Hips/") + name); }
};

/// Builds a fighter at `setup.position` facing +z.
inline Fighter makeFighter(const FighterSpec& setup, const char* name = "Fighter") {
    Fighter f;
    ConstructionScope scope;
    GameObject* root = GameObject::create(name);
    root->layer(setup.layer);
    root->position(setup.position);
    if (arenaHooks().capsule) arenaHooks().capsule(*root, 0.4f, 1.8f);
    auto* character = root->addComponent<StandInFighter>();
    character->type = setup.type;
    // Gun tests count hits and health: a fighter just built is hit, and it never dies.
    character->hitsWhileImmortal = true;
    character->death = StandInFighter::Death::none;
    root->addComponent<HealthManager>();
    root->addComponent<AudioSource>();
    if (setup.recoil) root->addComponent<RecordingRecoil>();
    GameObject* spots = GameObject::create("SpotPoints", root);
    GameObject::create("Head", spots)->localPosition({0, 1.6f, 0});
    GameObject::create("Chest", spots)->localPosition({0, 1.2f, 0});
    character->spotPoints = spots;
    character->autoShotLayers = layers::bit(layers::character) | layers::bit(layers::player);

    GameObject* body = GameObject::create("Body", root);
    auto* animator = body->addComponent<Animator>(fighterController());
    GameObject* hips = GameObject::create("Hips", body);
    hips->localPosition({0, 1.0f, 0});
    GameObject* spine = GameObject::create("Spine", hips);
    spine->localPosition({0, 0.3f, 0});
    GameObject* hand = GameObject::create("Hand", spine);
    hand->localPosition({0.2f, 0.1f, 0.3f});
    GameObject* gunBone = GameObject::create("Gun", hand);
    GameObject* magBone = setup.withMag ? GameObject::create("Mag", gunBone) : nullptr;
    if (magBone) magBone->localPosition(GunModels::magazineRestPosition);
    auto mesh = std::make_shared<Mesh>("BodyMesh");
    std::vector<Handle<GameObject>> bones{hips, spine, hand, gunBone};
    if (magBone) bones.emplace_back(magBone);
    mesh->bindposes.assign(bones.size(), glm::mat4(1));
    auto* rig = body->addComponent<SkinnedMeshRenderer>(mesh, makeLitMaterial("Body"));
    rig->bones(bones);
    rig->rootBone(hips);

    auto* weapons = root->addComponent<WeaponsManager>();
    weapons->weaponsPrefabs = setup.guns;
    weapons->weaponBone = hand;
    weapons->anim = animator;
    weapons->noUI = setup.noUI;
    weapons->animTP = setup.animTP;
    f.root = root;
    f.character = character;
    f.weapons = weapons;
    f.animator = animator;
    f.rig = rig;
    // The team is written once everything is built, as the match's spawning does.
    return f;
}

class WeaponTestWorld : public ::testing::Test {
  protected:
    explicit WeaponTestWorld(double frameTime = 1.0 / 30.0)
        : engine({.headless = true, .frameTime = frameTime, .seed = 7, .memoryPrefs = true}) {
        if (arenaHooks().physicsWorld) arenaHooks().physicsWorld(engine);
        engine.addSubsystem<AnimationSystem>();
        engine.addSubsystem<AudioSystem>(AudioSystem::Output::null);
        GameObject* floor = GameObject::create("Floor");
        floor->position({0, -0.5f, 0});
        if (arenaHooks().box) arenaHooks().box(*floor, {40, 1, 40});
        wall = GameObject::create("Wall");
        wall->position({0, 2, 10.5f});
        if (arenaHooks().box) arenaHooks().box(*wall, {20, 4, 1});
        hitManager = WeaponHitManager::create(DamageText::defineTemplate());
    }

    Fighter spawn(FighterSpec setup, const char* name = "Fighter") {
        Fighter f = makeFighter(setup, name);
        f.character->team(setup.team);
        return f;
    }

    /// A ray from 1.5 m above `from`'s feet straight ahead (+z).
    static Ray ahead(const Fighter& from, float height = 1.5f) {
        return {from.root->position() + glm::vec3(0, height, 0.5f), {0, 0, 1}};
    }
    /// Steps until `gun` may fire again.
    void readyToFire(Weapon& gun) {
        for (int i = 0; i < 1000 && gun.fireTimer < gun.fireRate; ++i)
            engine.step();
    }
    std::size_t effectCount() const { return hitManager->gameObject()->childCount(); }

    Engine engine;
    Handle<GameObject> wall;
    Handle<WeaponHitManager> hitManager;
};

}  // namespace zt::test
