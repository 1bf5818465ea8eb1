// The per-fighter state stream and remote calls between two and three members on the in-memory hub. One
// engine holds every member's scene objects; each object's networked view is served by the client of the
// member it belongs to, so every record and call crosses the real room core and its wire format. The
// network variant puts the same members on a real room server process over the network transport, on
// the real clock.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "match/Character.h"
#include "match/HealthManager.h"
#include "match/NetworkView.h"
#include "network/bodies/ThirdPersonManager.h"
#include "network/contract/RemoteCalls.h"
#include "network/events/OnlinePlayerManager.h"
#include "network/events/PlayerOnlineSync.h"
#include "network/events/TransformSync.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/MathUtil.h"
#include "platform/net/NetClient.h"
#include "platform/net/native/EnetTransport.h"
#include "platform/physics/CharacterMover.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/MeshRenderer.h"
#include "server/hub/MemoryHub.h"
#include "support/LogCapture.h"
#include "support/ServerProcess.h"
#include "support/SmallArena.h"
#include "support/StandInFighter.h"
#include "weapons/GunTemplates.h"
#include "weapons/Weapon.h"
#include "weapons/WeaponsManager.h"

namespace zt {
namespace {

WeaponTemplate testGun() {
    static const WeaponTemplate t = [] {
        auto d = std::make_shared<WeaponDefinition>();
        d->weaponName = "SyncRifle";
        d->damage = 30;
        d->headShotMultiplier = 4;  // a head shot deals 120
        d->magazine = 20;
        d->fireRate = 0.1f;
        d->range = 50;
        d->weaponIcon = ui::Texture::white();
        return defineGunTemplate(d);
    }();
    return t;
}

class PlayerOnlineSyncTest : public ::testing::Test {
  protected:
    /// Where the members meet: the in-memory hub on a virtual clock, or a real server process.
    enum class Service { memoryHub, serverProcess };

    explicit PlayerOnlineSyncTest(Service service = Service::memoryHub)
        : engine({.headless = true, .seed = 7, .memoryPrefs = true}) {
        engine.addSubsystem<PhysicsWorld>();
        engine.addSubsystem<AnimationSystem>();
        engine.addSubsystem<AudioSystem>(AudioSystem::Output::null);
        if (service == Service::serverProcess) {
            server.emplace();
            settings.port = server->port();
            members.push_back(&engine.addSubsystem<net::NetClient>(std::make_unique<net::EnetTransport>()));
        } else {
            members.push_back(&engine.addSubsystem<net::NetClient>(hub.makeTransport(), hub.clock()));
        }
    }
    bool overNetwork() const { return server.has_value(); }

    /// Connects `count` members (the engine's client first) and puts them in one room.
    void room(int count) {
        for (int i = 1; i < count; ++i) {
            if (overNetwork())
                peers.push_back(std::make_unique<net::NetClient>(std::make_unique<net::EnetTransport>()));
            else
                peers.push_back(hub.makeClient("Peer" + std::to_string(i)));
            members.push_back(peers.back().get());
        }
        for (net::NetClient* m : members)
            ASSERT_TRUE(m->connect(settings));
        runUntil([&] {
            for (net::NetClient* m : members)
                if (m->state() != net::ConnectionState::connectedToMaster) return false;
            return true;
        });
        members[0]->createRoom({}, net::RoomOptions{8});
        runUntil([&] { return members[0]->inRoom(); });
        for (std::size_t i = 1; i < members.size(); ++i) {
            members[i]->joinRandomRoom();
            runUntil([&] { return members[i]->inRoom(); });
        }
        step(3);
    }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            if (overNetwork())  // the members' clocks are real: a frame lasts as long as it says
                std::this_thread::sleep_for(std::chrono::duration<double>(engine.config().frameTime));
            else
                hub.advance(engine.config().frameTime * 1000.0);
            engine.step();
            for (auto& p : peers)
                p->service();
        }
    }
    void runUntil(const std::function<bool()>& done, int limit = 200) {
        for (int i = 0; i < limit && !done(); ++i)
            step();
        ASSERT_TRUE(done());
    }

    /// The fighter of member `owner`, with id `id`, as the owner holds it.
    test::StandInFighter* fighter(int owner, int id, CharacterType type, int team) {
        GameObject* root;
        test::StandInFighter* c;
        {
            ConstructionScope scope;
            root = GameObject::create("Fighter" + std::to_string(id));
            root->layer(layers::character);
            test::addMover(*root);
            root->addComponent<HealthManager>();
            root->addComponent<NetworkView>();
            root->addComponent<TransformSync>();  // as on the game's templates: the pose leads the record
            auto* sync = root->addComponent<PlayerOnlineSync>();
            (void)sync;
            auto* tps = root->addComponent<ThirdPersonManager>();
            GameObject* eyes = GameObject::create("Eyes", root);
            eyes->localPosition({0, 1.6f, 0});
            tps->eyes = eyes;
            auto* guns = root->addComponent<WeaponsManager>();
            guns->weaponsPrefabs = {testGun()};
            c = root->addComponent<test::StandInFighter>();
            c->announcesOnline = true;  // birth and death go to the other members, as an owner's do
            c->type = type;
            c->id = id;
            GameObject* spots = GameObject::create("SpotPoints", root);
            GameObject::create("Head", spots)->localPosition({0, 1.6f, 0});
            c->spotPoints = spots;
        }
        c->team(team);
        serveBy(*root, owner);
        members[static_cast<std::size_t>(owner)]->allocateViewId(root->getComponent<NetworkView>()->view);
        return c;
    }

    /// Member `member`'s copy of `original`, made from the game's copy template as the spawn event does:
    /// the copy's view takes the original's view id, and the weapon event gives it the fighter's gun.
    OnlinePlayerManager* copyOf(Character& original, int member) {
        static const TemplateRef copyTemplate = defineOnlinePlayerTemplate();
        GameObject* root = copyTemplate.instantiate(original.gameObject()->position(), glm::quat(1, 0, 0, 0));
        auto* c = root->getComponent<OnlinePlayerManager>();
        c->id = original.id;
        c->team(original.team());
        body(*c).isInactive = true;
        serveBy(*root, member);
        root->getComponent<NetworkView>()->viewId(original.getComponent<NetworkView>()->viewId());
        root->getComponent<WeaponsManager>()->initializeWeapon(testGun());
        return c;
    }

    void serveBy(GameObject& root, int member) {
        net::NetView& view = root.getComponent<NetworkView>()->view;
        if (net::NetClient* current = view.client()) current->unregisterView(view);
        members[static_cast<std::size_t>(member)]->registerView(view);
    }

    static ThirdPersonManager& body(Character& c) { return *c.getComponent<ThirdPersonManager>(); }
    static HealthManager& health(Character& c) { return *c.healthManager; }

    net::MemoryHub hub;
    std::optional<test::ServerProcess> server;
    net::NetSettings settings;
    Engine engine;
    std::vector<net::NetClient*> members;
    std::vector<std::unique_ptr<net::NetClient>> peers;
};

TEST_F(PlayerOnlineSyncTest, CopiesFollowTheStream) {
    room(2);
    test::StandInFighter* bot = fighter(0, 1000, CharacterType::humanAI, 1);
    OnlinePlayerManager* copy = copyOf(*bot, 1);
    step(3);

    body(*bot).moveSpeed = {0.5f, 0, -1};
    body(*bot).xRot = -12.5f;
    bot->isShooting = false;
    bot->isReloading = true;
    health(*bot).health(0);  // the copy shows the owner's value as it comes, 0 included
    bot->isImmortal = true;
    bot->isDead = true;
    step(10);
    EXPECT_EQ(body(*copy).moveSpeed, glm::vec3(0.5f, 0, -1));
    EXPECT_FLOAT_EQ(body(*copy).xRot, -12.5f);
    EXPECT_EQ(health(*copy).health(), 0);
    EXPECT_TRUE(copy->isImmortal);
    EXPECT_TRUE(copy->isDead);

    // Health is stored as it comes, beyond the copy's own maximum too.
    health(*bot).health(900);
    bot->isDead = false;
    step(10);
    EXPECT_EQ(health(*copy).health(), 900);
    EXPECT_FALSE(copy->isDead);
}

TEST_F(PlayerOnlineSyncTest, ACopyLooksImmortalForAsLongAsItsOwnerSaysItIs) {
    room(2);
    test::StandInFighter* bot = fighter(0, 1000, CharacterType::humanAI, 1);
    OnlinePlayerManager* copy = copyOf(*bot, 1);
    const auto clip = [&] {
        MeshRenderer* body = copy->gameObject()->getComponentInChildren<MeshRenderer>();
        return body ? body->materials().front()->getFloat("AlphaClip", 0) : -1.0f;
    };
    step(75);  // past both births' two seconds
    ASSERT_FALSE(bot->isImmortal);
    EXPECT_FALSE(copy->isImmortal);
    EXPECT_EQ(clip(), 0.0f);

    // The owner keeps its fighter immortal past the birth (a player still choosing a gun): the copy
    // refuses nothing itself, but shows it, without a birth of its own to start from.
    bot->isImmortal = true;
    step(10);
    EXPECT_TRUE(copy->isImmortal);
    EXPECT_GT(clip(), 0.0f);
    EXPECT_LT(clip(), 0.5f) << "a shimmer, not a body fading away";
    step(60);
    EXPECT_GT(clip(), 0.0f);

    bot->isImmortal = false;
    step(10);
    EXPECT_FALSE(copy->isImmortal);
    EXPECT_EQ(clip(), 0.0f);
}

TEST_F(PlayerOnlineSyncTest, AReloadingFighterGivesItsCopyOneFrameReloadPulses) {
    room(2);
    test::StandInFighter* bot = fighter(0, 1000, CharacterType::humanAI, 1);
    OnlinePlayerManager* copy = copyOf(*bot, 1);
    step(3);
    bot->isReloading = true;
    int pulses = 0, frames = 0;
    for (; frames < 30; ++frames) {
        step();
        if (body(*copy).reload)
            ++pulses;  // still set after the frame: a record arrived after the body's tick
    }
    // Reload is cleared by the body every frame after use; it is set again only by a record.
    bot->isReloading = false;
    step(5);
    int late = 0;
    for (int i = 0; i < 10; ++i) {
        step();
        if (body(*copy).reload) ++late;
    }
    EXPECT_EQ(late, 0);
    EXPECT_LT(pulses, frames);
}

TEST_F(PlayerOnlineSyncTest, DamageToACopyReachesItsOwnerAndTheNumberShowsAtOnce) {
    room(2);
    // Member 1 owns a fighter (id 2); member 0 has a bot (id 1000) that shoots member 1's copy of it.
    test::StandInFighter* fighterOf1 = fighter(1, 2, CharacterType::humanAI, 0);
    test::StandInFighter* bot = fighter(0, 1000, CharacterType::humanAI, 1);
    OnlinePlayerManager* copyAt0 = copyOf(*fighterOf1, 0);
    copyOf(*bot, 1);
    step(5);
    fighterOf1->isImmortal = false;
    ASSERT_EQ(health(*fighterOf1).health(), 500);

    copyAt0->getDamage(120, bot);
    EXPECT_EQ(health(*copyAt0).health(), 500);  // not applied on the copy
    step(6);
    EXPECT_EQ(health(*fighterOf1).health(), 380);
    ASSERT_EQ(fighterOf1->hits.size(), 1u);
    ASSERT_NE(fighterOf1->hits[0].shooter, nullptr);
    EXPECT_EQ(fighterOf1->hits[0].shooter->id, 1000);  // the owner's copy of the bot counts as the shooter
    step(10);
    EXPECT_EQ(health(*copyAt0).health(), 380);  // the copy's health follows the stream

    // A shooter the owner does not know: dropped.
    test::StandInFighter* stranger = fighter(0, 1001, CharacterType::humanAI, 1);
    copyAt0->getDamage(50, stranger);
    step(6);
    EXPECT_EQ(health(*fighterOf1).health(), 380);
    // More than a head shot of the shooter's gun, or a shooter the caller does not run: dropped and
    // counted.
    auto* sync = fighterOf1->getComponent<PlayerOnlineSync>();
    copyAt0->getDamage(121, bot);
    copyAt0->getComponent<NetworkView>()->view.rpc(remote_calls::getDamage, net::RpcTarget::owner,
                                                   {net::Value(50), net::Value(fighterOf1->id)});
    step(6);
    EXPECT_EQ(health(*fighterOf1).health(), 380);
    EXPECT_EQ(sync->refusedDamage(), 2);
    // Immortal: ignored by the owner.
    fighterOf1->isImmortal = true;
    copyAt0->getDamage(50, bot);
    step(6);
    EXPECT_EQ(health(*fighterOf1).health(), 380);
}

TEST_F(PlayerOnlineSyncTest, DeathAndBirthReachEveryCopy) {
    room(3);
    test::StandInFighter* bot = fighter(0, 1000, CharacterType::humanAI, 1);
    OnlinePlayerManager* at1 = copyOf(*bot, 1);
    OnlinePlayerManager* at2 = copyOf(*bot, 2);
    step(5);
    bot->isImmortal = false;

    bot->getDamage(600, nullptr);
    ASSERT_TRUE(bot->isDead);
    step(6);
    for (OnlinePlayerManager* copy : {at1, at2}) {
        EXPECT_TRUE(body(*copy).isDead);
        EXPECT_FALSE(copy->getComponent<CharacterMover>()->enabled());
        EXPECT_TRUE(copy->isDead);  // from the stream
    }

    bot->gameObject()->position({4, 0, 7});
    bot->born();
    step(6);
    for (OnlinePlayerManager* copy : {at1, at2}) {
        EXPECT_FALSE(body(*copy).isDead);
        EXPECT_TRUE(copy->getComponent<CharacterMover>()->enabled());
        EXPECT_EQ(copy->gameObject()->position(), glm::vec3(4, 0, 7));
        EXPECT_FALSE(copy->isDead);
    }
}

TEST_F(PlayerOnlineSyncTest, ACopyGlidesAfterItsFighterAndSnapsOnlyOnAJump) {
    room(2);
    hub.latencyMs(20);
    test::StandInFighter* bot = fighter(0, 1000, CharacterType::humanAI, 1);
    OnlinePlayerManager* copy = copyOf(*bot, 1);
    step(5);
    GameObject* owner = bot->gameObject();
    GameObject* seen = copy->gameObject();

    // Four metres a second along x while turning: the copy trails by about the delay and never jumps.
    float worst = 0;
    glm::vec3 last = seen->position();
    float largestStep = 0;
    for (int frame = 0; frame < 90; ++frame) {
        owner->position(owner->position() + glm::vec3(4.0f / 30.0f, 0, 0));
        body(*bot).yRot = 2.0f * static_cast<float>(frame);  // the bot's body turns itself to it
        step();
        if (frame > 20) worst = std::max(worst, glm::distance(owner->position(), seen->position()));
        largestStep = std::max(largestStep, glm::distance(last, seen->position()));
        last = seen->position();
    }
    EXPECT_LT(worst, 1.2f);        // about 0.1 s delay + 0.02 s each way + one frame at 4 m/s
    EXPECT_LT(largestStep, 0.4f);  // glides: no step much beyond a frame's walk
    step(20);                      // it stopped: the copy arrives, to the centimetre
    EXPECT_LT(glm::distance(owner->position(), seen->position()), 0.011f);
    EXPECT_NEAR(deltaAngle(seen->eulerAngles().y, owner->eulerAngles().y), 0.0f, 0.05f);
    EXPECT_NEAR(body(*copy).yRot, owner->eulerAngles().y, 0.05f);

    // Thirty metres in one frame is no walk: the copy is never shown on the way.
    const glm::vec3 from = owner->position();
    owner->position(from + glm::vec3(0, 0, 30));
    for (int frame = 0; frame < 15; ++frame) {
        step();
        const float z = seen->position().z - from.z;
        EXPECT_TRUE(z < 0.01f || z > 29.99f) << "frame " << frame << ": z " << z;
    }
    EXPECT_GT(seen->position().z - from.z, 29.99f);
}

class PlayerOnlineSyncOverNetworkTest : public PlayerOnlineSyncTest {
  protected:
    PlayerOnlineSyncOverNetworkTest() : PlayerOnlineSyncTest(Service::serverProcess) {}
};

TEST_F(PlayerOnlineSyncOverNetworkTest, ACopyFollowsItsFighterThroughARealServer) {
    ASSERT_TRUE(server->ok()) << server->error();
    room(2);
    test::StandInFighter* bot = fighter(0, 1000, CharacterType::humanAI, 1);
    OnlinePlayerManager* copy = copyOf(*bot, 1);
    step(10);
    GameObject* owner = bot->gameObject();
    GameObject* seen = copy->gameObject();

    // Four metres a second for three seconds: the copy keeps within the stream's interval and the
    // glide's delay of its fighter, and it never jumps.
    float worst = 0;
    float largestStep = 0;
    glm::vec3 last = seen->position();
    for (int frame = 0; frame < 90; ++frame) {
        owner->position(owner->position() + glm::vec3(4.0f / 30.0f, 0, 0));
        step();
        if (frame > 20) worst = std::max(worst, glm::distance(owner->position(), seen->position()));
        largestStep = std::max(largestStep, glm::distance(last, seen->position()));
        last = seen->position();
    }
    EXPECT_GT(seen->position().x, 8.0f) << "the copy moved with its fighter";
    EXPECT_LT(worst, 1.6f)
        << "largest distance";  // 0.1 s between records + 0.1 s behind + the machine's jitter, at 4 m/s
    EXPECT_LT(largestStep, 0.6f);
    std::printf("copy over the network: largest distance %.2f m, largest step %.2f m\n", worst, largestStep);
    step(30);  // it stopped: the copy arrives, to the centimetre
    EXPECT_LT(glm::distance(owner->position(), seen->position()), 0.011f);
}

TEST_F(PlayerOnlineSyncTest, ALateJoinerTakesDeathFromTheStreamOnly) {
    room(2);
    test::StandInFighter* bot = fighter(0, 1000, CharacterType::humanAI, 1);
    step(3);
    bot->isImmortal = false;
    bot->getDamage(600, nullptr);
    step(3);
    // Member 2 joins after the death.
    peers.push_back(hub.makeClient("Late"));
    members.push_back(peers.back().get());
    ASSERT_TRUE(members.back()->connect(net::NetSettings{}));
    runUntil([&] { return members.back()->state() == net::ConnectionState::connectedToMaster; });
    members.back()->joinRandomRoom();
    runUntil([&] { return members.back()->inRoom(); });
    OnlinePlayerManager* late = copyOf(*bot, 2);
    step(10);
    EXPECT_TRUE(late->isDead);
    EXPECT_FALSE(body(*late).isDead);  // no "dieReceived": the body did not play the death
}

TEST_F(PlayerOnlineSyncTest, AFiringFighterMakesItsCopyShowEffectOnlyShots) {
    room(2);
    test::StandInFighter* bot = fighter(0, 1000, CharacterType::humanAI, 1);
    OnlinePlayerManager* copy = copyOf(*bot, 1);
    step(5);
    Weapon* gun = copy->getComponent<WeaponsManager>()->currentWeapon.get();
    ASSERT_NE(gun, nullptr);
    gun->currentAmmo(20);
    bot->isShooting = true;
    step(30);
    EXPECT_TRUE(copy->getComponent<PlayerOnlineSync>()->shooting);
    EXPECT_EQ(gun->currentAmmo(), 20);                 // effect only: no ammunition spent
    EXPECT_LT(gun->fireTimer, gun->fireRate + 1e-6f);  // it did fire (the timer restarts at each shot)
    bot->isShooting = false;
    step(10);
    EXPECT_FALSE(copy->getComponent<PlayerOnlineSync>()->shooting);
}

TEST_F(PlayerOnlineSyncTest, NoticesFromAnyoneButTheOwnerAreRefused) {
    room(3);
    test::StandInFighter* bot = fighter(0, 1000, CharacterType::humanAI, 1);
    OnlinePlayerManager* at1 = copyOf(*bot, 1);
    OnlinePlayerManager* at2 = copyOf(*bot, 2);
    step(5);
    test::LogCapture log;
    // Member 2 is not the owner; it tells member 1 the fighter died, through its copy's view.
    net::NetView& view2 = at2->getComponent<NetworkView>()->view;
    members[2]->rpc(view2, remote_calls::dieReceived, net::RpcTarget::owner, {});  // reaches the owner only
    step(5);
    EXPECT_FALSE(body(*bot).isDead);
    EXPECT_FALSE(body(*at1).isDead);
    // A negative damage would heal: refused by the owner.
    const int before = health(*bot).health();
    at1->getDamage(-300, bot);
    step(5);
    EXPECT_EQ(health(*bot).health(), before);
    EXPECT_TRUE(log.contains("refused"));
}

}  // namespace
}  // namespace zt
