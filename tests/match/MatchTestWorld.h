#pragma once
// A headless game with a match scene: the engine on its fixed step and seeded random source, a physics
// world, the network client (offline, or on an in-memory hub with other members beside it), the global
// fighter templates, and map scene 1 built by the match-scene builder on a flat test arena with eight
// spawn points per team. The fighters are small stand-ins on the real Character until the real player,
// bot and copy land; a fighting stand-in damages a random enemy now and then, so matches run by
// themselves.
//
// The parts that touch physics and rendering are defined in MatchTestWorld.cpp, which every test program
// that uses the world compiles once.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "match/ArenaScene.h"
#include "match/Character.h"
#include "match/HealthManager.h"
#include "match/MapInfo.h"
#include "match/MatchInterfaces.h"
#include "match/MatchScene.h"
#include "match/NetworkView.h"
#include "match/OnlineDeathmatchManager.h"
#include "match/VariousPrefabs.h"
#include "network/events/NetworkMatchInterface.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/core/Templates.h"
#include "platform/core/World.h"
#include "platform/net/NetClient.h"
#include "server/hub/LocalRoom.h"
#include "server/hub/MemoryHub.h"
#include "settings/InGameAudioManager.h"
#include "settings/MatchSceneParts.h"
#include "support/StandInFighter.h"

namespace zt {
class PhysicsWorld;
}

namespace zt::test {

/// The engine's physics service (MatchTestWorld.cpp).
PhysicsWorld* addPhysics(Engine& engine);
/// A fighter's capsule (MatchTestWorld.cpp).
void addFighterBody(GameObject& root);
/// A fighter's body renderer and its marker's (MatchTestWorld.cpp).
void addFighterLooks(GameObject& root, Character& character);
/// The flat floor (MatchTestWorld.cpp).
void addFloor();

/// A button held from code.
class TestHoldButton : public Component, public HeldButton {
  public:
    bool down = false;
    bool held() const override { return down; }
};

/// An overlay tween that finishes at once and remembers how it was played.
class InstantTween : public Component, public Tweenable {
  public:
    std::vector<bool> plays;  ///< `open` of each play
    void startTween(std::function<void()> endAction, bool open) override {
        plays.push_back(open);
        if (endAction) endAction();
    }
};

struct MatchTestOptions {
    /// Fighters damage enemies by themselves.
    bool fighting = false;
    /// Null: offline mode only. Otherwise the game member's connection to the hub.
    net::MemoryHub* hub = nullptr;
    std::string nickname = "Me";
    /// The soundtrack plays from the start at this volume (negative: not playing, at volume 1, until the
    /// rules start it).
    float soundtrackStartVolume = -1;
    /// 0: the flat test arena; 1 or 2: that shipped map from content/maps.
    int arena = 0;
};

class MatchTestWorld {
  public:
    static constexpr int mapScene = 1;
    static constexpr int spawnPointsPerTeam = 8;

  private:
    MatchTestOptions _options;  // first: the templates read it

  public:
    explicit MatchTestWorld(MatchTestOptions options = {})
        : _options(options), engine({.headless = true, .seed = 7, .memoryPrefs = true}) {
        physics = addPhysics(engine);
        if (options.hub) {
            client = &engine.addSubsystem<net::NetClient>(options.hub->makeTransport(), options.hub->clock(),
                                                          net::localRooms());
        } else {
            client = &engine.addSubsystem<net::NetClient>(
                nullptr, [] { return Time::current().realtimeSinceStartup() * 1000.0; }, net::localRooms());
        }
        client->nickname(options.nickname);
        defineTemplates();
        {
            ConstructionScope scope;
            GameObject* holder = GameObject::create("Global");
            prefabs = holder->addComponent<VariousPrefabs>();
            prefabs->playerPrefab = Templates::find("standin/player");
            prefabs->characterAIprefab = Templates::find("standin/bot");
            prefabs->thirdPersonPrefab = Templates::find("standin/copy");
            GameObject* overlay = GameObject::create("Overlay");
            GameObject* tweenObject = GameObject::create("Tween", overlay);
            tween = tweenObject->addComponent<InstantTween>();
            prefabs->changeSceneCanvas = overlay;
        }
        engine.world().registerScene(mapScene, "test arena", [this](Scene& scene) { buildScene(scene); });
    }

    ~MatchTestWorld() { VariousPrefabs::instance.reset(); }

    /// Loads the map scene now (outside any tick).
    void loadMatch() { engine.world().loadSceneNow(mapScene); }

    OnlineDeathmatchManager* match() const { return World::findObjectOfType<OnlineDeathmatchManager>(); }
    NetworkMatchInterface* events() const { return World::findObjectOfType<NetworkMatchInterface>(); }

    /// One frame of the engine, then of every other member, with the hub's clock moving along.
    void step() {
        if (_options.hub) _options.hub->advance(engine.config().frameTime * 1000.0);
        engine.step();
        for (net::NetClient* peer : peers)
            peer->service();
    }
    void run(int frames) {
        for (int i = 0; i < frames; ++i)
            step();
    }
    void runFor(double seconds) {
        const double end = engine.time().time() + seconds;
        while (engine.time().time() < end - 1e-9)
            step();
    }
    /// Steps until `done` or `maxFrames`; returns whether `done` came true.
    bool runUntil(const std::function<bool()>& done, int maxFrames = 3000) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            step();
        }
        return done();
    }

    std::vector<Character*> fighters(CharacterType kind) const {
        std::vector<Character*> out;
        for (Character* c : World::findObjectsOfType<Character>())
            if (c->type == kind) out.push_back(c);
        return out;
    }
    Character* localPlayer() const {
        auto players = fighters(CharacterType::player);
        return players.empty() ? nullptr : players.front();
    }

    Engine engine;
    PhysicsWorld* physics = nullptr;
    net::NetClient* client = nullptr;
    VariousPrefabs* prefabs = nullptr;
    InstantTween* tween = nullptr;
    TestHoldButton* statsButton = nullptr;
    InGameAudioManager* audio = nullptr;
    MapInfo* map = nullptr;
    /// Other members' clients, serviced after each engine frame.
    std::vector<net::NetClient*> peers;
    /// Run inside the scene build, after the standard components (tests add their own there).
    std::function<void(Scene&)> extraSceneContent;

  private:
    void defineTemplates() {
        auto fighter = [this](CharacterType kind) {
            return [this, kind](GameObject& root) {
                addFighterBody(root);
                root.addComponent<NetworkView>();
                root.addComponent<HealthManager>();
                auto* c = root.addComponent<StandInFighter>();
                c->type = kind;
                c->fights = _options.fighting && kind != CharacterType::inactiveThirdPerson;
                addFighterLooks(root, *c);
                GameObject* spots = GameObject::create("Spots", &root);
                GameObject::create("Head", spots)->localPosition({0, 1.7f, 0});
                GameObject::create("Chest", spots)->localPosition({0, 1.2f, 0});
                c->spotPoints = spots;
            };
        };
        Templates::define("standin/player", fighter(CharacterType::player));
        Templates::define("standin/bot", fighter(CharacterType::humanAI));
        Templates::define("standin/copy", fighter(CharacterType::inactiveThirdPerson));
    }

    void buildArena(Scene&) {
        addFloor();
        GameObject* mapObject = GameObject::create("Map");
        map = mapObject->addComponent<MapInfo>();
        for (int team = 0; team < 2; ++team) {
            GameObject* group = GameObject::create(team == 0 ? "Blue Spawns" : "Red Spawns");
            const float z = team == 0 ? -20.0f : 20.0f;
            for (int i = 0; i < spawnPointsPerTeam; ++i)
                GameObject::create("Spawn", group)
                    ->position({-14.0f + 4.0f * static_cast<float>(i), 0.2f, z});
            map->mapSpawnPoints.emplace_back(group);
        }
        map->mapCamera = GameObject::create("Overview Camera");
        map->mainWP = GameObject::create("Main Waypoints");
        map->rareWP = GameObject::create("Rare Waypoints");
    }

    void buildScene(Scene& scene) {
        MatchSceneSetup setup;
        setup.arena = [this](Scene& s) {
            if (_options.arena == 0) {
                buildArena(s);
                return;
            }
            if (const Result<void> built = buildArenaScene(_options.arena, s); !built)
                ADD_FAILURE() << built.error();
            map = World::findObjectOfType<MapInfo>();
        };
        setup.statsButton = [this](GameObject& hud) -> Component* {
            statsButton = GameObject::create("Stats Button", &hud)->addComponent<TestHoldButton>();
            return statsButton;
        };
        setup.afterMatch.push_back(addMatchEvents);
        setup.afterMatch.push_back([this](Scene&) {
            GameObject* music = GameObject::create("Soundtrack");
            auto* source = music->addComponent<AudioSource>();
            source->clip(std::make_shared<AudioClip>("soundtrack", std::vector<float>(44100, 0.0f)));
            source->loop(true);
            if (_options.soundtrackStartVolume >= 0) {
                source->volume(_options.soundtrackStartVolume);
                source->playOnEnable(true);
            } else {
                source->volume(1.0f);  // silent until the rules start it (at their volume)
            }
            audio = music->addComponent<InGameAudioManager>();
            audio->soundSource = source;
        });
        if (extraSceneContent) setup.afterMatch.push_back(extraSceneContent);
        buildMatchScene(scene, setup);
    }
};

}  // namespace zt::test
