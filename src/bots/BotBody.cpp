/*
 * Builds a bot's fighter model and then its gun set; the second step takes the hand and animator
 * that the first returned, so the body has to exist before the guns are added.
 */
#include "bots/BotBody.h"

#include "platform/anim/Animator.h"
#include "platform/anim/models/CharacterModels.h"
#include "platform/core/GameObject.h"
#include "weapons/ReloadState.h"
#include "weapons/WeaponsManager.h"

namespace zt {

namespace {
constexpr float kReloadTimeRatio = 0.8f;
}  // namespace

BotBodyParts buildBotBody(GameObject& root) {
    const FighterRig rig = FighterModel::build(root);
    // The magazine is full again near the end of the reload animation.
    rig.animator->addBehaviour("Reload", ReloadState::make(kReloadTimeRatio));
    // Filled by position: four of the five are GameObject pointers, so a swapped pair would still
    // compile.
    return {rig.spine, rig.eyes, rig.hand, rig.checker, rig.animator};
}

void addBotGunSet(GameObject& root, const BotBodyParts& body) {
    auto* weapons = root.addComponent<WeaponsManager>();
    weapons->weaponBone = body.hand;
    weapons->anim = body.animator;
    weapons->animTP = true;
    weapons->noUI = true;
}

}  // namespace zt
