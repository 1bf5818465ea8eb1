/*
 * Assembles a complete bot on an empty root object and registers that assembly as the template
 * "Bot". The body comes first because later components are handed its joints, and the tuning is
 * written once the bot component exists. The order in which components are added is part of the
 * behaviour.
 */
#include "bots/BotTemplate.h"

#include "bots/AIHuman.h"
#include "bots/BotBody.h"
#include "match/HealthManager.h"
#include "match/NetworkView.h"
#include "network/bodies/ThirdPersonLabel.h"
#include "network/bodies/ThirdPersonManager.h"
#include "network/events/PlayerOnlineSync.h"
#include "network/events/TransformSync.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/physics/CharacterMover.h"

namespace zt {

void buildBot(GameObject& root, const BotTuning& tuning) {
    root.layer(layers::character);
    const BotBodyParts body = buildBotBody(root);

    // Child order is a contract: names and aimPoints are matched by index, and Attack takes child
    // 1 as the chest.
    GameObject* spotPoints = GameObject::create("SpotPoints", &root);
    const char* names[] = {"Head", "Chest", "Hips"};
    for (std::size_t i = 0; i < 3; ++i)
        GameObject::create(names[i], spotPoints)->localPosition(BotBodySize::aimPoints[i]);

    // Creation order is tick order: the bot decides its heading before its body turns to it.
    auto* mover = root.addComponent<CharacterMover>(BotBodySize::radius, BotBodySize::height);
    // The root's origin is at the feet, so the centre is raised to 0.925 and the capsule spans 0
    // to 1.85.
    mover->center({0, BotBodySize::height * 0.5f, 0});
    auto* agent = root.addComponent<NavMeshAgent>();
    agent->radius(BotBodySize::radius);
    agent->height(BotBodySize::height);
    agent->speed(BotBodySize::walkSpeed);
    root.addComponent<HealthManager>();
    root.addComponent<NetworkView>();
    root.addComponent<TransformSync>();  // before PlayerOnlineSync: the record starts with the pose
    root.addComponent<PlayerOnlineSync>();
    auto* audio = root.addComponent<AudioSource>();
    audio->spatialBlend(1.0f);
    addBotGunSet(root, body);

    auto* bot = root.addComponent<AIHuman>();
    bot->type = CharacterType::humanAI;
    bot->spotPoints = spotPoints;
    bot->checker = body.checker;
    tuning.applyTo(*bot);

    auto* tps = root.addComponent<ThirdPersonManager>();
    // AIHuman::onCreate checks this and leaves the bot idle when it is null.
    tps->eyes = body.eyes;
    tps->upperJoint = body.spine;
    tps->smoothTime = 12.0f;
    // Nickname and health bar over the head, and the canvas for damage numbers.
    buildThirdPersonLabel(root);
}

TemplateRef defineBotTemplate(const BotTuning& tuning) {
    // Captures the tuning by value because the builder is kept and run after this call has
    // returned.
    return Templates::define("Bot", [tuning](GameObject& root) { buildBot(root, tuning); });
}

}  // namespace zt
