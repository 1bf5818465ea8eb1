#include "bots/AIHuman.h"

#include "match/HealthManager.h"
#include "network/bodies/ThirdPersonManager.h"
#include "network/events/PlayerOnlineSync.h"
#include "platform/core/Log.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/physics/CharacterMover.h"

namespace zt {

void AIHuman::underShot(bool value) {
    _underShot = value;
    _underShotSeen = false;
    startRoutine(disableUnderShot());
}

Routine AIHuman::disableUnderShot() {
    // Fighters tick in creation order: a hit dealt by one that ticks later in the frame (or arriving from
    // the network) would be cleared before this bot's states ever read it, so the flag lasts until the
    // bot's own tick has run.
    do {
        co_await endOfFrame();
    } while (!_underShotSeen);
    _underShot = false;
}

void AIHuman::useSkill(BotSkill skill, const SkillTuning& tuning) {
    _skill = skill;
    _skillTuning = tuning;
    tuning.applyTo(*this);
}

GameObject* AIHuman::eyes() const {
    return tpsManager ? tpsManager->eyes.get() : nullptr;
}

void AIHuman::onCreate() {
    agent = getComponent<NavMeshAgent>();
    tpsManager = getComponent<ThirdPersonManager>();
    characterController = getComponent<CharacterMover>();
    if (!agent || !tpsManager || !characterController || !tpsManager->eyes) {
        _incomplete = true;
        log::error(
            "bot template '{}' lacks its navigation agent, body, eyes or character mover; the bot stays idle",
            gameObject()->name());
    } else {
        // The agent only plans; movePlayer moves the body and feeds the agent back.
        agent->updatePosition(false);
        agent->updateRotation(false);
        movingPrecision = agent->radius() * 2.5f;
    }
    actions = std::make_unique<AIActions>(this);
    fsm = std::make_unique<FSMhuman>(this, &wanderWP, &lookAround, &attack, &chase);
    Character::onCreate();
}

void AIHuman::onStart() {
    // The first-enable hook replaces the base one: the room's skill level, a gun for life, then the
    // first birth.
    const BotSkill level = bot_skill::ofCurrentRoom();
    useSkill(level, SkillTuning::standard(level));
    if (_incomplete) return;
    armWithRandomGun();
    if (type != CharacterType::fakeCharacter) born();
}

void AIHuman::onFrame() {
    if (!_incomplete) {
        updateAnimation();
        fsm->process();
    }
    _underShotSeen = true;
    Character::onFrame();
}

void AIHuman::onPhysicsStep() {
    if (!_incomplete) fsm->fixedUpdateProcess();
}

void AIHuman::updateAnimation() {
    const glm::vec3 velocity = characterController->velocity() / agent->speed();
    // World axes into the bot's own: the inverse of its rotation and scale.
    const GameObject& body = *gameObject();
    tpsManager->moveSpeed = body.inverseTransformDirection(velocity) / body.lossyScale();
}

void AIHuman::getDamage(int damage, Character* shooter) {
    if (isDead || isImmortal) return;
    HealthManager* health = healthManager.get();
    if (!health) return;
    health->getDamage(damage);
    if (health->health() == 0) die(shooter);
    underShot(true);  // also after a lethal hit
    underShotCharacter = shooter;
}

void AIHuman::die(Character* shooter) {
    if (!_incomplete) {
        tpsManager->die();
        stop();
    }
    if (auto* sync = getComponent<PlayerOnlineSync>()) sync->sendDie();
    Character::die(shooter);
}

void AIHuman::stop() {
    fsm->isStopped = true;
    characterController->enabled(false);
    tpsManager->moveSpeed = glm::vec3(0);
    actions->stop();
    agent->resetPath();
    agent->enabled(false);
    isShooting = false;
}

void AIHuman::born() {
    if (!_incomplete) {
        tpsManager->born();
        fsm->play();
        characterController->enabled(true);
        refillMagazines();
        agent->enabled(true);  // places the agent on the mesh where the body now stands
    }
    if (auto* sync = getComponent<PlayerOnlineSync>()) sync->sendBorn(gameObject()->position());
    Character::born();
}

}  // namespace zt
