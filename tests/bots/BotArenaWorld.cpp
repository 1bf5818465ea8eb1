/*
 * Sets up the world that bot tests run in and drives it frame by frame. The constructor registers
 * the network, physics and animation subsystems, then fills the gun catalogue and builds the map.
 * Spawned fighters are added to that world and advance only when a test steps the engine. Deaths
 * come back through the match master, which stores them for tests to read.
 */
#include "bots/BotArena.h"

#include "bots/BotTemplate.h"
#include "match/HealthManager.h"
#include "match/MapInfo.h"
#include "match/MatchMaster.h"
#include "network/bodies/ThirdPersonManager.h"
#include "network/contract/RoomKeys.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/World.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavMeshSurface.h"
#include "platform/net/NetClient.h"
#include "platform/physics/CharacterMover.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/wire/Value.h"
#include "server/hub/LocalRoom.h"
#include "support/SmallArena.h"

namespace zt::test {

void FixtureMaster::characterDead(Character* character, Character* shooter) {
    auto* bot = dynamic_cast<AIHuman*>(character);
    // A plain Character such as a dummy fails the cast, so its record keeps machineStopped false.
    // For a bot the flag is sampled during this call, which lets a test check that the stop came
    // first.
    deaths.push_back({character, shooter, bot && bot->machine()->stopped()});
}

BotArena::BotArena(uint64_t seed, TestGun gun)
    : engine({.headless = true, .seed = seed, .memoryPrefs = true}) {
    engine.addSubsystem<net::NetClient>(nullptr, net::steadyTimeSource(), net::localRooms());
    engine.addSubsystem<PhysicsWorld>();
    engine.addSubsystem<AnimationSystem>();
    buildCatalogue(gun);
    buildWorld();
}

BotArena::~BotArena() = default;

GameObject* BotArena::addBox(glm::vec3 center, glm::vec3 size) {
    // The qualifier is needed: inside the class, plain addBox would find this two-argument member
    // instead of the namespace function.
    return test::addBox(center, size, "box");
}

void BotArena::buildWorld() {
    mainWaypoints = {{0, 0, 0}, {-15, 0, -15}, {15, 0, -15}, {15, 0, 15}, {-15, 0, 15}};
    rareWaypoints = {{0, 0, 0}, {0, 0, 12}, {0, 0, -12}};
    ConstructionScope scope;
    addFloor(40, 40, "floor");
    master = GameObject::create("match")->addComponent<FixtureMaster>();
    GameObject* mapObject = GameObject::create("map");
    auto* map = mapObject->addComponent<MapInfo>();
    // Children are created in list order, so child i of a set stands at element i of the matching
    // vector.
    auto makeSet = [&](const char* name, const std::vector<glm::vec3>& points) {
        GameObject* set = GameObject::create(name, mapObject);
        for (glm::vec3 p : points)
            GameObject::create("wp", set)->position(p);
        return set;
    };
    map->mainWP = makeSet("mainWP", mainWaypoints);
    map->rareWP = makeSet("rareWP", rareWaypoints);
    GameObject::create("navmesh")->addComponent<NavMeshSurface>();
}

AIHuman* BotArena::spawnBot(int team, glm::vec3 position, float yaw, const BotTuning& tuning) {
    GameObject* root = nullptr;
    {
        ConstructionScope scope;
        root = GameObject::create("Bot");
        buildBot(*root, tuning);
        root->setPositionAndRotation(position, angleAxis(yaw, kUp));
    }
    auto* bot = root->getComponent<AIHuman>();
    bot->team(team);
    bot->nickname("bot" + std::to_string(team));
    // Heading is held both in the object's rotation and in yRot, so both get the same yaw.
    bot->tpsManager->yRot = yaw;
    return bot;
}

Character* BotArena::spawnDummy(int team, glm::vec3 position) {
    ConstructionScope scope;
    GameObject* root = GameObject::create("Dummy");
    root->layer(layers::character);
    root->position(position);
    addCapsule(*root, BotBodySize::radius, BotBodySize::height);
    root->addComponent<HealthManager>();
    GameObject* points = GameObject::create("SpotPoints", root);
    // Local positions make the aim points follow the dummy when a test moves its root.
    for (glm::vec3 p : BotBodySize::aimPoints)
        GameObject::create("aim", points)->localPosition(p);
    auto* c = root->addComponent<Character>();
    c->type = CharacterType::humanAI;
    c->spotPoints = points;
    c->team(team);
    return c;
}

void BotArena::roomSkillValue(const net::Value& raw) {
    net::NetClient& client = *engine.subsystem<net::NetClient>();
    // Joins only once; a later call just overwrites the property in the same room.
    if (!client.inRoom()) {
        client.offlineMode(true);
        client.joinRandomRoom();
    }
    client.setRoomProperties(net::ValueTable{{room_keys::botSkill, raw}});
}

void BotArena::roomSkill(BotSkill skill) {
    roomSkillValue(bot_skill::toValue(skill));
}

void BotArena::freeze(AIHuman& bot, glm::vec3 position, float yaw) {
    bot.machine()->stop();
    bot.gameObject()->setPositionAndRotation(position, angleAxis(yaw, kUp));
    bot.tpsManager->yRot = yaw;
    bot.tpsManager->xRot = 0;
    // A dead bot's agent is disabled, so it is not warped.
    if (bot.agent->enabled()) bot.agent->warp(position);
}

void BotArena::step(int frames) {
    // Pass zero or more: the cast turns a negative count into a huge one.
    engine.run(static_cast<uint64_t>(frames));
}

}  // namespace zt::test
