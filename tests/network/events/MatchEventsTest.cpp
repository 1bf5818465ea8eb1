// The match events between real members of a room on the in-memory hub: the game member runs the whole
// match scene on the engine loop; the other members are bare clients that speak the protocol through
// the same codec, so every message crosses the real room core and its wire format.
#include <gtest/gtest.h>

#include <algorithm>

#include "match/GameConstants.h"
#include "match/MatchTestWorld.h"
#include "match/PlayerStatUI.h"
#include "match/TeamScoreWriter.h"
#include "network/contract/MatchEventCodec.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "rules/GameRoomRules.h"
#include "server/hub/MemoryHub.h"
#include "support/LogCapture.h"

namespace zt {
namespace {

using net::EventCaching;
using net::Receivers;
using test::MatchTestWorld;
namespace ev = matchevents;

/// A bare member of the room: its client, what it received, and a view block of its own.
struct Peer : net::NetListener {
    explicit Peer(net::MemoryHub& hub, std::string nickname) : client(hub.makeClient(std::move(nickname))) {
        client->addListener(*this);
    }
    void onEvent(const net::NetEvent& event) override { events.push_back(event); }
    std::vector<net::NetEvent> received(uint8_t code) const {
        std::vector<net::NetEvent> out;
        for (const auto& e : events)
            if (e.code == code) out.push_back(e);
        return out;
    }
    int32_t actor() const { return client->localActor(); }
    /// A fighter of this member's: announces it like a match would.
    int32_t announce(int32_t id, int32_t team, std::string nickname) {
        views.push_back(std::make_unique<net::NetView>());
        client->registerView(*views.back());
        client->allocateViewId(*views.back());
        const int32_t viewId = views.back()->viewId();
        send(ev::spawnCode, ev::encode(ev::Spawn{id, {1, 0, 1}, team, viewId, 500, std::move(nickname)}),
             Receivers::others, EventCaching::addToRoomCache);
        return viewId;
    }
    void send(uint8_t code, const net::Value& content, Receivers to,
              EventCaching caching = EventCaching::doNotCache) {
        client->raiseEvent(code, content, net::RaiseEventOptions{to, caching});
    }

    std::unique_ptr<net::NetClient> client;
    std::vector<net::NetEvent> events;
    std::vector<std::unique_ptr<net::NetView>> views;
};

std::vector<int32_t> spawnIds(const std::vector<net::NetEvent>& events) {
    std::vector<int32_t> ids;
    for (const auto& e : events)
        if (e.code == ev::spawnCode)
            if (auto spawn = ev::decodeSpawn(e.content)) ids.push_back(spawn->id);
    return ids;
}

Character* byName(const std::string& name) {
    for (Character* c : World::findObjectsOfType<Character>())
        if (c->nickname() == name) return c;
    return nullptr;
}
Character* byId(int id) {
    for (Character* c : World::findObjectsOfType<Character>())
        if (c->id == id) return c;
    return nullptr;
}
std::vector<std::string> namesOf(const std::vector<Handle<Character>>& list) {
    std::vector<std::string> out;
    for (const auto& c : list)
        out.push_back(c ? c->nickname() : "<gone>");
    return out;
}

/// A game member on the hub plus bare peers, with helpers to connect and join.
class MatchEvents : public ::testing::Test {
  protected:
    explicit MatchEvents(net::RoomCoreConfig config = {}) : hub(std::move(config)) {
        test::MatchTestOptions options;
        options.hub = &hub;
        world = std::make_unique<MatchTestWorld>(options);
    }

    Peer& addPeer(const std::string& nickname) {
        peers.push_back(std::make_unique<Peer>(hub, nickname));
        world->peers.push_back(peers.back()->client.get());
        EXPECT_TRUE(peers.back()->client->connect(net::NetSettings{}));
        EXPECT_TRUE(world->runUntil(
            [&] { return peers.back()->client->state() == net::ConnectionState::connectedToMaster; }, 50));
        return *peers.back();
    }
    void connectGameMember() {
        ASSERT_TRUE(world->client->connect(net::NetSettings{}));
        ASSERT_TRUE(world->runUntil(
            [&] { return world->client->state() == net::ConnectionState::connectedToMaster; }, 50));
    }
    /// The game member creates the room and starts the match as its master client.
    void startAsMaster() {
        connectGameMember();
        world->client->createRoom({}, net::RoomOptions{8});
        ASSERT_TRUE(world->runUntil([&] { return world->client->inRoom(); }, 50));
        world->loadMatch();
        world->step();
        ASSERT_TRUE(world->client->isMasterClient());
    }
    void join(Peer& peer) {
        peer.client->joinRandomRoom();
        ASSERT_TRUE(world->runUntil([&] { return peer.client->inRoom(); }, 50));
        world->run(2);
    }
    OnlineDeathmatchManager& match() { return *world->match(); }

    net::MemoryHub hub;
    std::unique_ptr<MatchTestWorld> world;
    std::vector<std::unique_ptr<Peer>> peers;
};

TEST_F(MatchEvents, AJoinerGetsTheFightersInOrderAndTheMasterBalancesTheTeams) {
    startAsMaster();
    world->runFor(5.5);  // the checks started by the first spawns are over
    const int32_t master = world->client->localActor();
    Peer& bob = addPeer("Bob");
    join(bob);

    // Every fighter already present, in the order they were announced.
    EXPECT_EQ(spawnIds(bob.events),
              (std::vector<int32_t>{master, 1000, 999, 998, 997, 996, 995, 994, 993, 992}));
    ASSERT_EQ(match().infoTable->childCount(), 1u);
    auto* joined = match().infoTable->child(0)->getComponentInChildren<ui::Text>();
    EXPECT_EQ(joined->text(), "Bob has joined.");
    EXPECT_EQ(joined->color(), GameConstants::neutralColor);

    // Bob asks for a team and goes to Red, which has the most bots; then announces his fighter.
    bob.send(ev::getTeamCode, ev::encodeNothing(), Receivers::masterClient);
    ASSERT_TRUE(world->runUntil([&] { return !bob.received(ev::setTeamCode).empty(); }, 20));
    auto answer = ev::decodeSetTeam(bob.received(ev::setTeamCode)[0].content);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->team, 1);
    EXPECT_EQ(answer->actor, bob.actor());
    const int32_t bobView = bob.announce(bob.actor(), 1, "Bob");
    ASSERT_TRUE(world->runUntil([&] { return byName("Bob") != nullptr; }, 20));
    Character* bobCopy = byName("Bob");
    EXPECT_EQ(bobCopy->type, CharacterType::inactiveThirdPerson);
    EXPECT_EQ(bobCopy->getComponent<NetworkView>()->viewId(), bobView);
    EXPECT_EQ(match().teamCharacters[1].size(), 6u);
    EXPECT_NE(match().matchStats->findPlayerStat(bobCopy), nullptr);

    // Five seconds after that spawn the oldest Red bot leaves, for every member and for later joiners.
    world->runFor(4.8);
    EXPECT_NE(byName("Orvo"), nullptr);
    world->runFor(0.4);
    EXPECT_EQ(byName("Orvo"), nullptr);
    EXPECT_EQ(namesOf(match().teamCharacters[1]),
              (std::vector<std::string>{"Kill3r", "Quarn", "Snip3r", "Zembo", "Bob"}));
    ASSERT_EQ(bob.received(ev::destroyCode).size(), 1u);

    Peer& cid = addPeer("Cid");
    join(cid);
    EXPECT_EQ(spawnIds(cid.events),
              (std::vector<int32_t>{master, 1000, 999, 998, 997, 995, 994, 993, 992, bob.actor()}))
        << "no copy of the withdrawn bot";

    // Bob leaves: his copy goes from the arena, the teams and the scoreboard, and Red is refilled.
    const std::size_t rowsBefore = match().matchStats->stats[1].size();
    const Handle<Character> bobInArena(byName("Bob"));
    bob.client->leaveRoom();
    world->run(3);
    EXPECT_FALSE(bobInArena) << "no ghost for the bots to shoot at";
    EXPECT_EQ(namesOf(match().teamCharacters[1]),
              (std::vector<std::string>{"Kill3r", "Quarn", "Snip3r", "Zembo", "Orvo"}));
    EXPECT_EQ(byName("Orvo")->id, 996) << "the first free name and the highest free id";
    EXPECT_EQ(match().matchStats->stats[1].size(), rowsBefore) << "Bob's row out, the new bot's in";
    bool leftLine = false;
    for (std::size_t i = 0; i < match().infoTable->childCount(); ++i)
        leftLine |=
            match().infoTable->child(i)->getComponentInChildren<ui::Text>()->text() == "Bob has left.";
    EXPECT_TRUE(leftLine);

    // The end of the match empties the cache of spawns and closes the room.
    match().timer = 0.01;
    ASSERT_TRUE(world->runUntil([&] { return !cid.received(ev::endMatchCode).empty(); }, 20));
    EXPECT_TRUE(match().isMatchEnded);
    world->run(3);
    ASSERT_EQ(hub.core().rooms().size(), 1u);
    EXPECT_EQ(hub.core().rooms()[0].cachedEvents, 0u) << "a member joining now would get no spawns";
    EXPECT_FALSE(hub.core().rooms()[0].open);
    Peer& dee = addPeer("Dee");
    dee.client->joinRandomRoom();
    world->run(5);
    EXPECT_FALSE(dee.client->inRoom());
}

TEST_F(MatchEvents, AKillIsCountedOnceBySenderAndOnlyFromTheDeadFightersOwner) {
    startAsMaster();
    Peer& bob = addPeer("Bob");
    join(bob);
    world->runFor(2.1);
    Character* orvo = byName("Orvo");
    Character* tornik = byName("Tornik");
    tornik->getDamage(GameConstants::maxHealth, orvo);
    world->run(4);
    EXPECT_EQ(match().matchStats->findPlayerStat(orvo)->kills(), 1)
        << "the sender counts through its own handler";
    EXPECT_EQ(match().matchStats->findPlayerStat(tornik)->deaths(), 1);
    ASSERT_EQ(bob.received(ev::killerInfoCode).size(), 1u);
    auto kill = ev::decodeKillerInfo(bob.received(ev::killerInfoCode)[0].content);
    EXPECT_EQ(kill->shooterId, orvo->id);
    EXPECT_EQ(kill->deathId, tornik->id);

    // Bob claims that a master's bot died: not his fighter, ignored. His own fighter's death counts.
    test::LogCapture log;
    bob.send(ev::killerInfoCode, ev::encode(ev::KillerInfo{orvo->id, byName("Quarn")->id}), Receivers::all);
    world->run(3);
    EXPECT_EQ(match().matchStats->findPlayerStat(orvo)->kills(), 1);
    EXPECT_TRUE(log.contains("does not own it"));
    bob.announce(bob.actor(), 1, "Bob");
    world->run(3);
    bob.send(ev::killerInfoCode, ev::encode(ev::KillerInfo{byName("Vaskel")->id, bob.actor()}),
             Receivers::all);
    world->run(3);
    EXPECT_EQ(match().matchStats->findPlayerStat(byName("Vaskel"))->kills(), 1);
    EXPECT_EQ(match().matchStats->findPlayerStat(byName("Bob"))->deaths(), 1);

    // A kill whose shooter is its own victim counts one of each.
    Character* zembo = byName("Zembo");
    zembo->getDamage(GameConstants::maxHealth, zembo);
    world->run(3);
    EXPECT_EQ(match().matchStats->findPlayerStat(zembo)->kills(), 1);
    EXPECT_EQ(match().matchStats->findPlayerStat(zembo)->deaths(), 1);
    auto* line = match().infoTable->child(match().infoTable->childCount() - 1);
    auto texts = line->getComponentsInChildren<ui::Text>();
    EXPECT_EQ(texts[0]->text(), "Zembo");
    EXPECT_EQ(texts[2]->text(), "Zembo");
}

TEST_F(MatchEvents, WithdrawalsAndWeaponsAreTakenOnlyFromTheFightersOwner) {
    startAsMaster();
    Peer& bob = addPeer("Bob");
    Peer& cid = addPeer("Cid");
    join(bob);
    join(cid);
    const int32_t bobView = bob.announce(bob.actor(), 1, "Bob");
    world->run(3);
    ASSERT_NE(byName("Bob"), nullptr);

    test::LogCapture log;
    cid.send(ev::destroyCode, ev::encode(ev::Destroy{bobView}), Receivers::others);
    const int32_t orvoView = byName("Orvo")->getComponent<NetworkView>()->viewId();
    bob.send(ev::destroyCode, ev::encode(ev::Destroy{orvoView}), Receivers::others);
    world->run(3);
    EXPECT_NE(byName("Bob"), nullptr) << "Cid cannot withdraw Bob's fighter";
    EXPECT_NE(byName("Orvo"), nullptr) << "nor Bob the master's bot";
    EXPECT_TRUE(log.contains("withdrawal of view"));

    // A spawn that names a view of somebody else's block is refused.
    cid.send(ev::spawnCode, ev::encode(ev::Spawn{77, {0, 0, 0}, 0, bobView, 500, "Fake"}), Receivers::others);
    // A spawn for a team that does not exist too.
    cid.send(ev::spawnCode, ev::encode(ev::Spawn{78, {0, 0, 0}, 5, cid.actor() * 1000 + 7, 500, "Nowhere"}),
             Receivers::others);
    // Malformed contents are logged and dropped.
    cid.send(ev::killerInfoCode, net::Value("nonsense"), Receivers::all);
    cid.send(ev::setKDCode, net::Value(net::ValueArray{net::Value(1)}), Receivers::others);
    world->run(3);
    EXPECT_EQ(byName("Fake"), nullptr);
    EXPECT_EQ(byName("Nowhere"), nullptr);
    EXPECT_TRUE(log.contains("not a value array"));
    EXPECT_TRUE(log.contains("1 elements, 4 needed"));

    cid.send(ev::initializeWeaponCode, ev::encode(ev::InitializeWeapon{0, bob.actor()}), Receivers::others);
    world->run(3);
    EXPECT_TRUE(log.contains("weapon of fighter"));

    bob.send(ev::destroyCode, ev::encode(ev::Destroy{bobView}), Receivers::others);
    world->run(3);
    EXPECT_EQ(byName("Bob"), nullptr) << "the owner may";
    for (const auto& team : match().teamCharacters)
        for (const auto& c : team)
            EXPECT_TRUE(c) << "no dead entry left in the teams";
}

/// The lobby's part: every custom event received between the join and the match scene is kept.
struct LobbyCollector : net::NetListener {
    explicit LobbyCollector(net::NetClient& c) : client(c) { client.addListener(*this); }
    ~LobbyCollector() override { client.removeListener(*this); }
    void onEvent(const net::NetEvent& event) override {
        if (VariousPrefabs* prefabs = VariousPrefabs::instance.get())
            prefabs->outOfGameCache.push_back(event);
    }
    net::NetClient& client;
};

TEST_F(MatchEvents, ALateJoinerReplaysTheLobbysEventsAndTakesOnlyTheMastersWord) {
    Peer& mia = addPeer("Mia");
    Peer& cid = addPeer("Cid");
    mia.client->createRoom({}, net::RoomOptions{8});
    ASSERT_TRUE(world->runUntil([&] { return mia.client->inRoom(); }, 50));
    join(cid);
    // Mia's match has been running for 100 s, with her player and a bot that she later withdrew.
    mia.client->setRoomProperties(net::ValueTable{{"startTime", net::Value(mia.client->serverTime() - 100.0)},
                                                  {"score", TeamScoreWriter::toValue({5, 7})}});
    const int32_t miaId = mia.actor();
    mia.announce(miaId, 0, "Mia");
    const int32_t botView = mia.announce(1000, 1, "Tornik");
    mia.send(ev::initializeWeaponCode, ev::encode(ev::InitializeWeapon{0, 1000}), Receivers::others,
             EventCaching::addToRoomCache);
    mia.send(ev::destroyCode, ev::encode(ev::Destroy{botView}), Receivers::others);
    mia.send(0, ev::spawnFilter(1000), Receivers::others, EventCaching::removeFromRoomCache);
    const int32_t miaBotView = mia.announce(999, 1, "Vaskel");
    (void)miaBotView;
    world->run(3);

    // The game member joins from the lobby, which keeps what arrives until the map scene exists.
    connectGameMember();
    {
        LobbyCollector lobby(*world->client);
        world->client->joinRandomRoom();
        ASSERT_TRUE(world->runUntil([&] { return world->client->inRoom(); }, 50));
        world->run(2);
    }
    ASSERT_EQ(spawnIds({world->prefabs->outOfGameCache.begin(), world->prefabs->outOfGameCache.end()}),
              (std::vector<int32_t>{miaId, 999}));
    world->loadMatch();
    EXPECT_TRUE(world->prefabs->outOfGameCache.empty());
    ASSERT_NE(byId(miaId), nullptr);
    ASSERT_NE(byId(999), nullptr);
    EXPECT_EQ(byId(1000), nullptr) << "the withdrawn bot";
    EXPECT_EQ(World::findObjectsOfType<Character>().size(), 2u);
    world->step();

    // Its clock and scores come from the room; the bars wait for the next change.
    OnlineDeathmatchManager& m = match();
    const std::string clock = m.timerText->text();
    EXPECT_TRUE(clock == "08:20" || clock == "08:19") << clock;
    EXPECT_EQ(m.scoreText[0]->text(), "5");
    EXPECT_EQ(m.scoreText[1]->text(), "7");
    EXPECT_EQ(m.scoreBar[1]->fillAmount(), 0.0f);

    // It asked the master for a team and for the copies' counts.
    world->run(3);
    EXPECT_EQ(mia.received(ev::getTeamCode).size(), 1u);
    EXPECT_EQ(mia.received(ev::getKDCode).size(), 2u);
    const int32_t me = world->client->localActor();
    test::LogCapture log;
    cid.send(ev::setTeamCode, ev::encode(ev::SetTeam{0, me}), Receivers::others);           // not the master
    mia.send(ev::setTeamCode, ev::encode(ev::SetTeam{0, cid.actor()}), Receivers::others);  // not for me
    world->run(3);
    EXPECT_EQ(world->localPlayer(), nullptr);
    EXPECT_TRUE(log.contains("not the master client"));
    mia.send(ev::setTeamCode, ev::encode(ev::SetTeam{1, me}), Receivers::others);
    world->run(3);
    ASSERT_NE(world->localPlayer(), nullptr);
    EXPECT_EQ(world->localPlayer()->team(), 1);
    EXPECT_EQ(spawnIds(mia.received(ev::spawnCode)), (std::vector<int32_t>{me}));

    // Counts: only the master's answer addressed to this member.
    Character* copy = byId(999);
    cid.send(ev::setKDCode, ev::encode(ev::SetKD{me, 999, 9, 9}), Receivers::others);
    mia.send(ev::setKDCode, ev::encode(ev::SetKD{cid.actor(), 999, 8, 8}), Receivers::others);
    world->run(3);
    EXPECT_EQ(m.matchStats->findPlayerStat(copy)->kills(), 0);
    mia.send(ev::setKDCode, ev::encode(ev::SetKD{me, 999, 7, 3}), Receivers::others);
    world->run(3);
    EXPECT_EQ(m.matchStats->findPlayerStat(copy)->kills(), 7);
    EXPECT_EQ(m.matchStats->findPlayerStat(copy)->deaths(), 3);
    EXPECT_EQ(m.matchStats->findPlayerStat(copy)->ui->kills->text(), "7");

    // The match ends only by the master's word: not by the score alone on a member, nor by anyone else.
    mia.client->setRoomProperties(net::ValueTable{{"score", TeamScoreWriter::toValue({70, 7})}});
    world->run(3);
    EXPECT_EQ(m.scoreText[0]->text(), "70");
    EXPECT_FALSE(m.isMatchEnded);
    cid.send(ev::endMatchCode, ev::encodeNothing(), Receivers::others);
    world->run(3);
    EXPECT_FALSE(m.isMatchEnded);
    mia.send(ev::endMatchCode, ev::encodeNothing(), Receivers::others);
    world->run(3);
    EXPECT_TRUE(m.isMatchEnded);
    EXPECT_EQ(m.teamWonMessage->getComponentInChildren<ui::Text>()->text(), "Blue team won!");
    for (const net::NetEvent& e : mia.received(ev::endMatchCode))
        EXPECT_NE(e.senderActor, me) << "a member that is not the master sends nothing";
}

TEST_F(MatchEvents, AMemberWhoLeavesWhileAJoinerLoadsLeavesNoGhostBehind) {
    Peer& mia = addPeer("Mia");
    Peer& cid = addPeer("Cid");
    mia.client->createRoom({}, net::RoomOptions{8});
    ASSERT_TRUE(world->runUntil([&] { return mia.client->inRoom(); }, 50));
    join(cid);
    mia.client->setRoomProperties(net::ValueTable{{"startTime", net::Value(mia.client->serverTime())},
                                                  {"score", TeamScoreWriter::toValue({0, 0})}});
    const int32_t miaId = mia.actor();
    const int32_t cidId = cid.actor();
    mia.announce(miaId, 0, "Mia");
    mia.announce(1000, 1, "Tornik");
    cid.announce(cidId, 1, "Cid");
    cid.send(ev::initializeWeaponCode, ev::encode(ev::InitializeWeapon{0, cidId}), Receivers::others,
             EventCaching::addToRoomCache);
    world->run(3);

    // The game member joins and gets the room's cache; Cid leaves while its map is still loading, and
    // it hears of the departure before the match scene replays what the lobby kept.
    connectGameMember();
    {
        LobbyCollector lobby(*world->client);
        world->client->joinRandomRoom();
        ASSERT_TRUE(world->runUntil([&] { return world->client->inRoom(); }, 50));
        world->run(2);
        cid.client->leaveRoom();
        ASSERT_TRUE(world->runUntil([&] { return world->client->member(cidId) == nullptr; }, 50));
    }
    ASSERT_EQ(spawnIds({world->prefabs->outOfGameCache.begin(), world->prefabs->outOfGameCache.end()}),
              (std::vector<int32_t>{miaId, 1000, cidId}));
    world->loadMatch();
    world->run(3);
    EXPECT_EQ(byId(cidId), nullptr) << "no copy of a member who has gone";
    EXPECT_NE(byId(miaId), nullptr);
    EXPECT_NE(byId(1000), nullptr);
    EXPECT_EQ(match().matchStats->findRowOf(cidId), nullptr) << "nor a scoreboard row";
    EXPECT_EQ(match().teamCharacters[1].size(), 1u);
}

TEST_F(MatchEvents, AnEndHeardInTheLobbyShowsTheEndPanelWithItsLobbyButton) {
    Peer& mia = addPeer("Mia");
    mia.client->createRoom({}, net::RoomOptions{8});
    ASSERT_TRUE(world->runUntil([&] { return mia.client->inRoom(); }, 50));
    mia.client->setRoomProperties(net::ValueTable{{"startTime", net::Value(mia.client->serverTime() - 300)},
                                                  {"score", TeamScoreWriter::toValue({12, 70})}});
    mia.announce(mia.actor(), 0, "Mia");
    world->run(3);

    // The game member joins just before the end: the master's word arrives while its map loads.
    connectGameMember();
    {
        LobbyCollector lobby(*world->client);
        world->client->joinRandomRoom();
        ASSERT_TRUE(world->runUntil([&] { return world->client->inRoom(); }, 50));
        mia.send(ev::endMatchCode, ev::encodeNothing(), Receivers::others);
        ASSERT_TRUE(world->runUntil(
            [&] {
                const auto& kept = world->prefabs->outOfGameCache;
                return std::any_of(kept.begin(), kept.end(),
                                   [](const net::NetEvent& e) { return e.code == ev::endMatchCode; });
            },
            50));
    }
    world->loadMatch();
    world->run(3);
    OnlineDeathmatchManager& m = match();
    ASSERT_TRUE(m.isMatchEnded);
    EXPECT_TRUE(m.teamWonMessage->activeSelf());
    EXPECT_EQ(m.teamWonMessage->getComponentInChildren<ui::Text>()->text(), "Red team won!");
    EXPECT_TRUE(m.blurImage->activeSelf());
    EXPECT_TRUE(m.StatsUI->activeSelf());
    ASSERT_TRUE(m.lobbyButton->activeSelf());
    for (MatchPanel* panel : World::findObjectsOfType<MatchPanel>())
        EXPECT_FALSE(dynamic_cast<Component*>(panel)->gameObject()->activeInHierarchy())
            << "nothing covers the end panel";
    EXPECT_EQ(world->localPlayer(), nullptr) << "nobody joins a final scoreboard";
    EXPECT_TRUE(mia.received(ev::getTeamCode).empty());

    // Its Lobby button takes the player out of the room.
    m.leaveMatch();
    EXPECT_TRUE(world->runUntil([&] { return !world->client->inRoom(); }, 50));
}

TEST_F(MatchEvents, WhenTheMasterLeavesItsFightersGoAndTheNewMasterFillsBothTeams) {
    Peer& mia = addPeer("Mia");
    mia.client->createRoom({}, net::RoomOptions{8});
    ASSERT_TRUE(world->runUntil([&] { return mia.client->inRoom(); }, 50));
    mia.client->setRoomProperties(net::ValueTable{{"startTime", net::Value(mia.client->serverTime() - 100.0)},
                                                  {"score", TeamScoreWriter::toValue({12, 9})}});
    mia.announce(mia.actor(), 0, "Mia");
    for (int32_t i = 0; i < 4; ++i)
        mia.announce(1000 - i, 0, GameConstants::casualNames[static_cast<std::size_t>(i)]);
    for (int32_t i = 4; i < 8; ++i)
        mia.announce(1000 - i, 1, GameConstants::casualNames[static_cast<std::size_t>(i)]);
    connectGameMember();
    {
        LobbyCollector lobby(*world->client);
        world->client->joinRandomRoom();
        ASSERT_TRUE(world->runUntil([&] { return world->client->inRoom(); }, 50));
        world->run(2);
    }
    world->loadMatch();
    world->run(3);
    mia.send(ev::setTeamCode, ev::encode(ev::SetTeam{1, world->client->localActor()}), Receivers::others);
    world->run(3);
    ASSERT_NE(world->localPlayer(), nullptr);
    ASSERT_EQ(match().teamCharacters[0].size(), 5u);
    ASSERT_EQ(match().teamCharacters[1].size(), 5u);
    std::vector<Handle<Character>> miasFighters;
    for (Character* c : World::findObjectsOfType<Character>())
        if (c->type == CharacterType::inactiveThirdPerson) miasFighters.emplace_back(c);
    ASSERT_EQ(miasFighters.size(), 9u);
    const double clockBefore = match().timer;

    mia.client->leaveRoom();
    world->run(3);
    ASSERT_TRUE(world->client->isMasterClient());
    for (const Handle<Character>& c : miasFighters)
        EXPECT_FALSE(c) << "the old master's fighters leave the arena";
    // Its own bots now: Blue gets five, Red four beside this member's player.
    EXPECT_EQ(match().bots[0].size(), 5u);
    EXPECT_EQ(match().bots[1].size(), 4u);
    EXPECT_EQ(match().teamCharacters[0].size(), 5u);
    EXPECT_EQ(match().teamCharacters[1].size(), 5u);
    std::size_t rows = 0;
    for (const auto& team : match().matchStats->stats)
        rows += team.size();
    EXPECT_EQ(rows, 10u);
    // The clock and the score go on from where they were.
    EXPECT_NEAR(match().timer, clockBefore - 6.0 / 30.0, 0.2);
    EXPECT_EQ(match().knownScore(), (std::vector<int32_t>{12, 9}));
}

TEST_F(MatchEvents, TheFinalStandingsStayWhenTheMasterGoesBackToTheLobby) {
    Peer& mia = addPeer("Mia");
    mia.client->createRoom({}, net::RoomOptions{8});
    ASSERT_TRUE(world->runUntil([&] { return mia.client->inRoom(); }, 50));
    mia.client->setRoomProperties(net::ValueTable{{"startTime", net::Value(mia.client->serverTime())},
                                                  {"score", TeamScoreWriter::toValue({0, 0})}});
    mia.announce(mia.actor(), 0, "Mia");
    for (int32_t i = 0; i < 4; ++i)
        mia.announce(1000 - i, i % 2, GameConstants::casualNames[static_cast<std::size_t>(i)]);
    connectGameMember();
    {
        LobbyCollector lobby(*world->client);
        world->client->joinRandomRoom();
        ASSERT_TRUE(world->runUntil([&] { return world->client->inRoom(); }, 50));
        world->run(2);
    }
    world->loadMatch();
    world->run(3);
    mia.send(ev::setTeamCode, ev::encode(ev::SetTeam{1, world->client->localActor()}), Receivers::others);
    world->run(3);
    ASSERT_NE(world->localPlayer(), nullptr);
    mia.send(ev::killerInfoCode, ev::encode(ev::KillerInfo{mia.actor(), 999}), Receivers::all);
    mia.send(ev::endMatchCode, ev::encodeNothing(), Receivers::others);
    world->run(3);
    ASSERT_TRUE(match().isMatchEnded);
    const auto standings = [&] {
        std::vector<std::string> rows;
        for (const auto& team : match().matchStats->stats)
            for (const auto& row : team)
                rows.push_back((row->ui ? row->ui->nickname->text() : "<no row>") + " " +
                               std::to_string(row->kills()) + "/" + std::to_string(row->deaths()));
        return rows;
    };
    const std::vector<std::string> atTheEnd = standings();
    ASSERT_EQ(atTheEnd.size(), 6u);
    EXPECT_EQ(atTheEnd.front(), "Mia 1/0");

    // Mia presses Lobby: she and her bots leave the room, and the standings on this member's end panel
    // stay as they were.
    mia.client->leaveRoom();
    world->run(5);
    EXPECT_EQ(byName("Mia"), nullptr) << "her fighter leaves the arena";
    EXPECT_EQ(standings(), atTheEnd);
}

TEST_F(MatchEvents, TheMastersLastKillsStillCountAfterItsBotsHaveGone) {
    startAsMaster();
    Peer& bob = addPeer("Bob");
    join(bob);
    match().endMatch();  // the clock ran out
    world->run(2);
    ASSERT_EQ(byId(1000), nullptr) << "the bots went at the end";
    const PlayerStat* tornik = match().matchStats->findRowOf(1000);
    const PlayerStat* orvo = match().matchStats->findRowOf(996);
    ASSERT_TRUE(tornik && orvo);
    const int deaths = tornik->deaths(), kills = orvo->kills();
    // The master's own announcement of a death just before the end comes back after it; Bob counted it
    // on his copies, so it counts here too, on the rows the bots left.
    world->client->raiseEvent(ev::killerInfoCode, ev::encode(ev::KillerInfo{996, 1000}),
                              net::RaiseEventOptions{Receivers::all});
    world->run(3);
    EXPECT_EQ(tornik->deaths(), deaths + 1);
    EXPECT_EQ(orvo->kills(), kills + 1);
    // Nobody else speaks for the master's fighters.
    test::LogCapture log;
    bob.send(ev::killerInfoCode, ev::encode(ev::KillerInfo{996, 1000}), Receivers::all);
    world->run(3);
    EXPECT_EQ(tornik->deaths(), deaths + 1);
}

TEST_F(MatchEvents, AKillByABotGoneWithTheEndStillCountsOnItsRow) {
    startAsMaster();
    Peer& bob = addPeer("Bob");
    join(bob);
    const int32_t bobsFighter = bob.actor();
    bob.announce(bobsFighter, 1, "Bob");
    world->run(3);
    ASSERT_NE(byId(bobsFighter), nullptr);
    match().endMatch();  // the clock ran out: the bots go, Bob's copy stays until Bob leaves
    world->run(2);
    ASSERT_EQ(byId(996), nullptr);
    const PlayerStat* orvo = match().matchStats->findRowOf(996);
    const PlayerStat* bobRow = match().matchStats->findRowOf(bobsFighter);
    ASSERT_TRUE(orvo && bobRow);
    const int kills = orvo->kills(), deaths = bobRow->deaths();
    // Bob's fighter fell to Orvo just before the end; Bob's word arrives after the bot has gone. Other
    // members, whose copy of Orvo was still there, counted the kill: so does the master, on the row.
    bob.send(ev::killerInfoCode, ev::encode(ev::KillerInfo{996, bobsFighter}), Receivers::all);
    world->run(3);
    EXPECT_EQ(bobRow->deaths(), deaths + 1);
    EXPECT_EQ(orvo->kills(), kills + 1);
}

TEST_F(MatchEvents, DeathsOnSeveralMembersInOneFrameAllReachTheTeamScore) {
    startAsMaster();
    Peer& bob = addPeer("Bob");
    Peer& cid = addPeer("Cid");
    join(bob);
    join(cid);
    world->runFor(2.1);
    TeamScoreWriter bobScore(*bob.client, 2);
    TeamScoreWriter cidScore(*cid.client, 2);

    // In one frame: a master's bot dies to Blue, Bob's fighter to Red and Cid's to Blue, all from [0, 0].
    byName("Orvo")->getDamage(GameConstants::maxHealth, byName("Tornik"));
    bobScore.addPoint(1);
    cidScore.addPoint(0);
    world->run(20);
    const std::vector<int32_t> expected{2, 1};
    EXPECT_EQ(TeamScoreWriter::read(world->client->roomProperties(), 2), expected);
    EXPECT_EQ(TeamScoreWriter::read(bob.client->roomProperties(), 2), expected);
    EXPECT_EQ(TeamScoreWriter::read(cid.client->roomProperties(), 2), expected);
    EXPECT_EQ(match().scoreValue(), (std::vector<int>{2, 1}));
    EXPECT_EQ(match().scoreText[0]->text(), "2");
    EXPECT_TRUE(bobScore.idle());
    EXPECT_TRUE(cidScore.idle());

    // Many at once, again and again: nothing is lost.
    for (int round = 0; round < 10; ++round) {
        bobScore.addPoint(round % 2);
        cidScore.addPoint(1);
        cidScore.addPoint(0);
        world->step();
    }
    world->run(40);
    EXPECT_EQ(TeamScoreWriter::read(world->client->roomProperties(), 2),
              (std::vector<int32_t>{2 + 5 + 10, 1 + 5 + 10}));

    // What the conditional write prevents: three plain writes from the same value keep one point.
    const std::vector<int32_t> before = TeamScoreWriter::read(world->client->roomProperties(), 2);
    for (net::NetClient* c : {world->client, bob.client.get(), cid.client.get()}) {
        std::vector<int32_t> mine = TeamScoreWriter::read(c->roomProperties(), 2);
        ++mine[0];
        c->setRoomProperties(net::ValueTable{{"score", TeamScoreWriter::toValue(mine)}});
    }
    world->run(10);
    EXPECT_EQ(TeamScoreWriter::read(world->client->roomProperties(), 2)[0], before[0] + 1);
}

}  // namespace
}  // namespace zt

namespace zt {
namespace {

/// Every "score" a member saw change, in order.
struct ScoreLog : net::NetListener {
    std::vector<std::vector<int32_t>> seen;
    void onRoomPropertiesChanged(const net::ValueTable& changes) override {
        if (changes.contains("score")) seen.push_back(TeamScoreWriter::read(changes, 2));
    }
};

TEST_F(MatchEvents, EveryKillIsOneWriteOfOnePointAndTheMatchEndsAtSeventy) {
    startAsMaster();
    Peer& bob = addPeer("Bob");
    join(bob);
    bob.announce(bob.actor(), 1, "Bob");
    world->runFor(2.1);
    ScoreLog log;
    world->client->addListener(log);
    TeamScoreWriter bobScore(*bob.client, 2);

    // Bob's fighter dies to Tornik three times a frame: each death a point for Blue and an announcement.
    const int tornik = byName("Tornik")->id;
    for (int kills = 0; kills < 72;) {
        for (int i = 0; i < 3; ++i, ++kills) {
            bobScore.addPoint(0);
            bob.send(ev::killerInfoCode, ev::encode(ev::KillerInfo{tornik, bob.actor()}), Receivers::all);
        }
        world->step();
    }
    ASSERT_TRUE(world->runUntil([&] { return bobScore.idle(); }, 200));
    world->run(3);
    ASSERT_FALSE(log.seen.empty());
    std::vector<int32_t> previous{0, 0};
    for (const std::vector<int32_t>& score : log.seen) {
        EXPECT_EQ(score[0], previous[0] + 1) << "one point per write";
        EXPECT_EQ(score[1], 0);
        previous = score;
    }
    EXPECT_EQ(previous[0], 72);
    EXPECT_TRUE(match().isMatchEnded) << "the score passed through 70";
    EXPECT_EQ(match().teamWonMessage->getComponentInChildren<ui::Text>()->text(), "Blue team won!");
}

TEST_F(MatchEvents, AKillInTheFrameItsBotIsWithdrawnCountsForTheShooterAndTheTeam) {
    startAsMaster();
    Peer& bob = addPeer("Bob");
    join(bob);
    bob.announce(bob.actor(), 1, "Bob");
    world->runFor(2.1);
    TeamScoreWriter bobScore(*bob.client, 2);

    // Tornik kills Orvo, and in that frame the player-count check withdraws Orvo (Bob has pushed Red
    // over five): the master's announcement of the death comes back after the bot has gone.
    hub.latencyMs(50);
    Character* tornik = byName("Tornik");
    Character* orvo = byName("Orvo");
    orvo->getDamage(GameConstants::maxHealth, tornik);
    const Handle<Character> withdrawn(orvo);
    std::erase(match().bots[1], withdrawn);
    std::erase(match().teamCharacters[1], withdrawn);
    match().destroyCharacter(orvo);
    world->run(4);
    ASSERT_FALSE(withdrawn);
    EXPECT_EQ(match().matchStats->findPlayerStat(tornik)->kills(), 1) << "Bob counted it too";
    auto* line = match().infoTable->child(match().infoTable->childCount() - 1);
    const auto texts = line->getComponentsInChildren<ui::Text>();
    EXPECT_EQ(texts[0]->text(), "Tornik");
    EXPECT_EQ(texts[2]->text(), "Orvo");

    // Blue's other 69 points come from Bob's fighter: the kills announced account for all 70.
    for (int i = 0; i < 69; ++i) {
        bobScore.addPoint(0);
        bob.send(ev::killerInfoCode, ev::encode(ev::KillerInfo{tornik->id, bob.actor()}), Receivers::all);
        world->step();
    }
    ASSERT_TRUE(world->runUntil([&] { return bobScore.idle(); }, 300));
    world->run(3);
    EXPECT_EQ(TeamScoreWriter::read(world->client->roomProperties(), 2)[0], 70);
    EXPECT_TRUE(match().isMatchEnded) << "the match ends by kills, not only by the clock";
}

TEST_F(MatchEvents, AScoreAheadOfTheAnnouncedKillsDoesNotEndTheMatch) {
    startAsMaster();
    Peer& bob = addPeer("Bob");
    join(bob);
    bob.announce(bob.actor(), 1, "Bob");
    world->runFor(2.1);
    test::LogCapture capture;

    // Bob writes seventy points one at a time, as the room allows, but announces only ten kills.
    TeamScoreWriter bobScore(*bob.client, 2);
    const int tornik = byName("Tornik")->id;
    for (int i = 0; i < 70; ++i) {
        bobScore.addPoint(1);
        if (i < 10)
            bob.send(ev::killerInfoCode, ev::encode(ev::KillerInfo{tornik, bob.actor()}), Receivers::all);
        world->step();
    }
    ASSERT_TRUE(world->runUntil([&] { return bobScore.idle(); }, 300));
    world->run(3);
    EXPECT_EQ(TeamScoreWriter::read(world->client->roomProperties(), 2)[1], 70);
    EXPECT_FALSE(match().isMatchEnded);
    EXPECT_TRUE(capture.contains("announced kills"));
}

TEST_F(MatchEvents, ASpawnCreatesOnlyItsSendersOwnFighters) {
    startAsMaster();
    Peer& bob = addPeer("Bob");
    Peer& mia = addPeer("Mia");
    join(bob);
    join(mia);
    world->runFor(0.5);
    test::LogCapture capture;
    const std::size_t before = World::findObjectsOfType<Character>().size();
    const auto spawn = [&](Peer& from, int32_t id, int32_t team, int32_t viewId) {
        from.send(ev::spawnCode, ev::encode(ev::Spawn{id, {1, 0, 1}, team, viewId, 500, "X"}),
                  Receivers::others, EventCaching::addToRoomCache);
        world->run(3);
        return World::findObjectsOfType<Character>().size() - before;
    };
    const int32_t bobBlock = bob.actor() * net::kViewIdsPerActor;
    EXPECT_EQ(spawn(bob, 1000, 1, bobBlock + 1), 0u) << "a bot id from a member that is not the master";
    EXPECT_EQ(spawn(bob, mia.actor(), 1, bobBlock + 1), 0u) << "another member's player";
    EXPECT_EQ(spawn(bob, bob.actor(), 1, bobBlock + 1), 1u) << "his own player";
    EXPECT_EQ(spawn(bob, bob.actor(), 1, bobBlock + 2), 1u) << "the same fighter twice";
    EXPECT_EQ(spawn(mia, mia.actor(), 1, bobBlock + 1), 1u) << "a view of another member's block";
    const int32_t miaBlock = mia.actor() * net::kViewIdsPerActor;
    EXPECT_EQ(spawn(mia, mia.actor(), 0, miaBlock + 1), 2u) << "her own player";
    EXPECT_EQ(spawn(mia, mia.actor(), 0, miaBlock + 2), 2u);
    EXPECT_TRUE(capture.contains("refused"));
    EXPECT_EQ(match().teamCharacters[1].size(), 6u);
    EXPECT_EQ(match().teamCharacters[0].size(), 6u);
}

/// The same, in rooms that keep the server's rules for the game's properties.
class MatchEventsUnderTheGamesRules : public MatchEvents {
  protected:
    static net::RoomCoreConfig withRules() {
        net::RoomCoreConfig config;
        config.rules = server::gameRoomRules().value();
        return config;
    }
    MatchEventsUnderTheGamesRules() : MatchEvents(withRules()) {}
};

TEST_F(MatchEventsUnderTheGamesRules, AMemberThatBecomesMasterWhileLoadingPlaysOnTheRoomsClockAndScore) {
    Peer& mia = addPeer("Mia");
    mia.client->createRoom({}, net::RoomOptions{8});
    ASSERT_TRUE(world->runUntil([&] { return mia.client->inRoom(); }, 50));
    const double startTime = mia.client->serverTime() - 100.0;
    mia.client->setRoomProperties(
        net::ValueTable{{"startTime", net::Value(startTime)}, {"score", TeamScoreWriter::toValue({0, 0})}});
    world->run(2);
    // Each point pays for a kill she announced: her player (Red) shot by her bot (Blue), born again.
    TeamScoreWriter miaScore(*mia.client, 2);
    mia.announce(1000, 0, "Bot");
    const int32_t playerView = mia.announce(mia.actor(), 1, "Mia");
    net::NetView& player = *mia.views.back();
    ASSERT_EQ(player.viewId(), playerView);
    for (int i = 0; i < 69; ++i) {
        mia.send(ev::killerInfoCode, ev::encode(ev::KillerInfo{1000, mia.actor()}), Receivers::all);
        miaScore.addPoint(0);
        player.rpc("bornReceived", net::RpcTarget::others, {net::Value(net::Vec3{1, 0, 1})});
    }
    ASSERT_TRUE(world->runUntil([&] { return miaScore.idle(); }, 400));

    // The game member joins; Mia leaves while its map loads, so it opens the match as master client
    // with a fresh clock and 0:0, which the room refuses: the score is not zero.
    connectGameMember();
    {
        LobbyCollector lobby(*world->client);
        world->client->joinRandomRoom();
        ASSERT_TRUE(world->runUntil([&] { return world->client->inRoom(); }, 50));
        mia.client->leaveRoom();
        ASSERT_TRUE(world->runUntil([&] { return world->client->isMasterClient(); }, 50));
    }
    world->loadMatch();
    world->run(5);
    OnlineDeathmatchManager& m = match();
    EXPECT_EQ(m.knownScore(), (std::vector<int32_t>{69, 0}));
    EXPECT_EQ(m.scoreText[0]->text(), "69");
    EXPECT_NEAR(m.timer, startTime + OnlineDeathmatchManager::matchDuration - world->client->serverTime(),
                0.1)
        << "the room's clock, not a fresh one";

    // Its next point is taken, and it is the seventieth: the kills the room had before it came count.
    world->runFor(2.1);
    Character* blue = match().bots[0].front().get();
    Character* red = match().bots[1].front().get();
    ASSERT_TRUE(blue && red);
    red->getDamage(GameConstants::maxHealth, blue);
    ASSERT_TRUE(world->runUntil([&] { return m.isMatchEnded; }, 30));
    EXPECT_EQ(TeamScoreWriter::read(world->client->roomProperties(), 2), (std::vector<int32_t>{70, 0}));
    EXPECT_EQ(m.teamWonMessage->getComponentInChildren<ui::Text>()->text(), "Blue team won!");
}

}  // namespace
}  // namespace zt
