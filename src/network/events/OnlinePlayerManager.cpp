#include "network/events/OnlinePlayerManager.h"

#include "match/HealthManager.h"
#include "match/NetworkView.h"
#include "network/bodies/ThirdPersonLabel.h"
#include "network/bodies/ThirdPersonManager.h"
#include "network/contract/RemoteCalls.h"
#include "network/events/PlayerOnlineSync.h"
#include "network/events/RemoteHits.h"
#include "network/events/TransformSync.h"
#include "platform/anim/Animator.h"
#include "platform/anim/models/CharacterModels.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/physics/CharacterMover.h"
#include "weapons/ReloadState.h"
#include "weapons/WeaponsManager.h"

namespace zt {

void OnlinePlayerManager::getDamage(int damage, Character* shooter) {
    // The owner needs the shooter's id to find the shooter; without one there is nothing to report.
    if (!shooter) return;
    if (NetworkView* networkView = getComponent<NetworkView>())
        networkView->view.rpc(remote_calls::getDamage, net::RpcTarget::owner,
                              {net::Value(damage), net::Value(shooter->id)});
    if (RemoteHits::sent) RemoteHits::sent(id, shooter->id, damage);
    // The owner refuses damage while its fighter is immortal: no number for a hit that will not count.
    if (HealthManager* health = healthManager.get(); health && !isImmortal)
        health->showDamageText(static_cast<float>(damage));
    Character::getDamage(damage, shooter);
}

void OnlinePlayerManager::die(Character* shooter) {
    Character::die(shooter);
}

namespace {

// The same body as a bot's, so a copy of a bot or of a player looks and is hit like a bot.
constexpr float kRadius = 0.4f;
constexpr float kHeight = 1.85f;
constexpr glm::vec3 kAimPoints[] = {{0, 1.64f, 0}, {0, 1.3f, 0}, {0, 0.95f, 0}};  // head first
constexpr float kReloadTimeRatio = 0.8f;

void buildOnlinePlayer(GameObject& root) {
    root.layer(layers::character);
    // Built first, because its animator, hand, checker, eyes and spine are wired into the
    // components below.
    const FighterRig rig = FighterModel::build(root);
    rig.animator->addBehaviour("Reload", ReloadState::make(kReloadTimeRatio));

    GameObject* spotPoints = GameObject::create("SpotPoints", &root);
    // Paired with kAimPoints by index: Head at 1.64, Chest at 1.3, Hips at 0.95. Both lists and
    // the loop bound must change together.
    const char* names[] = {"Head", "Chest", "Hips"};
    for (std::size_t i = 0; i < 3; ++i)
        GameObject::create(names[i], spotPoints)->localPosition(kAimPoints[i]);

    auto* mover = root.addComponent<CharacterMover>(kRadius, kHeight);
    // Half of 1.85 puts the centre at 0.925, so the body stands on the root's origin instead of
    // being centred on it.
    mover->center({0, kHeight * 0.5f, 0});
    root.addComponent<HealthManager>();
    root.addComponent<NetworkView>();
    root.addComponent<TransformSync>();  // before PlayerOnlineSync: the record starts with the pose
    root.addComponent<PlayerOnlineSync>();
    auto* audio = root.addComponent<AudioSource>();
    audio->spatialBlend(1.0f);
    auto* weapons = root.addComponent<WeaponsManager>();
    weapons->weaponBone = rig.hand;
    weapons->anim = rig.animator;
    weapons->animTP = true;
    weapons->noUI = true;

    auto* copy = root.addComponent<OnlinePlayerManager>();
    copy->spotPoints = spotPoints;
    copy->checker = rig.checker;

    auto* body = root.addComponent<ThirdPersonManager>();
    body->eyes = rig.eyes;
    body->upperJoint = rig.spine;
    body->smoothTime = 12.0f;
    buildThirdPersonLabel(root);
}

}  // namespace

TemplateRef defineOnlinePlayerTemplate() {
    return Templates::define("OnlinePlayer", buildOnlinePlayer);
}

}  // namespace zt
