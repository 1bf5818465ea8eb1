// The master client's team answers and its five-second player-count check with real members on the
// in-memory hub: a burst of joiners is spread over both teams, bots make way for them, and nobody is
// disconnected from a room that still has bots to give up.
#include <gtest/gtest.h>

#include "match/MatchTestWorld.h"
#include "network/contract/MatchEventCodec.h"
#include "server/hub/MemoryHub.h"

namespace zt {
namespace {

using net::EventCaching;
using net::Receivers;
namespace ev = matchevents;

/// A bare member: asks for a team, announces its fighter on the answered team, hears the rest.
struct Joiner : net::NetListener {
    Joiner(net::MemoryHub& hub, std::string name) : client(hub.makeClient(name)), nickname(std::move(name)) {
        client->addListener(*this);
    }
    void onEvent(const net::NetEvent& event) override {
        if (event.code != ev::setTeamCode) return;
        if (auto answer = ev::decodeSetTeam(event.content); answer && answer->actor == client->localActor())
            team = answer->team;
    }
    void announce(int32_t onTeam) {
        view = std::make_unique<net::NetView>();
        client->registerView(*view);
        client->allocateViewId(*view);
        const int32_t actor = client->localActor();
        client->raiseEvent(ev::spawnCode,
                           ev::encode(ev::Spawn{actor, {1, 0, 1}, onTeam, view->viewId(), 500, nickname}),
                           net::RaiseEventOptions{Receivers::others, EventCaching::addToRoomCache});
    }

    std::unique_ptr<net::NetClient> client;
    std::string nickname;
    std::unique_ptr<net::NetView> view;
    int team = -1;
};

class TeamBalance : public ::testing::Test {
  protected:
    TeamBalance() {
        test::MatchTestOptions options;
        options.hub = &hub;
        world = std::make_unique<test::MatchTestWorld>(options);
    }

    void startAsMaster() {
        ASSERT_TRUE(world->client->connect(net::NetSettings{}));
        ASSERT_TRUE(world->runUntil([&] { return world->client->connected(); }, 50));
        world->client->createRoom({}, net::RoomOptions{8});
        ASSERT_TRUE(world->runUntil([&] { return world->client->inRoom(); }, 50));
        world->loadMatch();
        world->runFor(5.5);  // the checks of the first fill are over
        ASSERT_TRUE(world->client->isMasterClient());
    }
    /// `count` members enter the room in one frame.
    void arrive(int count) {
        for (int i = 0; i < count; ++i) {
            joiners.push_back(std::make_unique<Joiner>(hub, "J" + std::to_string(i)));
            world->peers.push_back(joiners.back()->client.get());
            joiners.back()->client->connect(net::NetSettings{});
        }
        ASSERT_TRUE(
            world->runUntil([&] { return allOf([](Joiner& j) { return j.client->connected(); }); }, 50));
        for (auto& j : joiners)
            j->client->joinRandomRoom();
        ASSERT_TRUE(world->runUntil([&] { return allOf([](Joiner& j) { return j.client->inRoom(); }); }, 50));
    }
    bool allOf(const std::function<bool(Joiner&)>& test) {
        return std::all_of(joiners.begin(), joiners.end(), [&](auto& j) { return test(*j); });
    }
    int humansOn(int team) const {
        int n = 0;
        for (const Handle<Character>& c : world->match()->teamCharacters[static_cast<std::size_t>(team)])
            n += c && c->type != CharacterType::humanAI;
        return n;
    }

    net::MemoryHub hub;
    std::unique_ptr<test::MatchTestWorld> world;
    std::vector<std::unique_ptr<Joiner>> joiners;
};

TEST_F(TeamBalance, TheAnswerCountsTheFightersATeamHoldsOverFive) {
    startAsMaster();
    OnlineDeathmatchManager& match = *world->match();
    const auto savedTeams = match.teamCharacters;
    const auto savedBots = match.bots;
    // Fighters and bots per team (stand-in handles: only the counts matter) and the answer.
    struct Case {
        std::size_t blue, blueBots, red, redBots;
        int team;
    } cases[] = {
        {5, 4, 5, 5, 1},  // a lone master: Red has the most bots
        {5, 4, 6, 5, 0},  // a joiner on Red: 4 against 4, the tie goes to Blue
        {5, 3, 9, 5, 0},  // four bots of Red are already leaving: Blue has more to give up
        {6, 3, 7, 4, 0},  // 2 against 2
        {8, 4, 5, 5, 1}, {5, 0, 5, 0, 0}, {5, 5, 5, 5, 0},
    };
    for (const Case& c : cases) {
        match.teamCharacters[0].assign(c.blue, Handle<Character>());
        match.bots[0].assign(c.blueBots, Handle<Character>());
        match.teamCharacters[1].assign(c.red, Handle<Character>());
        match.bots[1].assign(c.redBots, Handle<Character>());
        EXPECT_EQ(match.nextTeam(), c.team)
            << c.blue << "/" << c.blueBots << " against " << c.red << "/" << c.redBots;
    }
    match.teamCharacters = savedTeams;
    match.bots = savedBots;
}

TEST_F(TeamBalance, SevenMembersAskingAtOnceAreSpreadAndBotsMakeWay) {
    startAsMaster();
    arrive(7);
    for (auto& j : joiners)
        j->client->raiseEvent(ev::getTeamCode, ev::encodeNothing(),
                              net::RaiseEventOptions{Receivers::masterClient, EventCaching::doNotCache});
    ASSERT_TRUE(world->runUntil([&] { return allOf([](Joiner& j) { return j.team >= 0; }); }, 50));
    int onRed = 0;
    for (auto& j : joiners) {
        onRed += j->team == 1;
        j->announce(j->team);
    }
    EXPECT_EQ(onRed, 4) << "the master and three joiners on Blue, four on Red";

    world->runFor(6.0);
    EXPECT_TRUE(allOf([](Joiner& j) { return j.client->inRoom(); })) << "nobody kicked";
    for (int team = 0; team < 2; ++team) {
        EXPECT_EQ(humansOn(team), 4) << "team " << team;
        EXPECT_EQ(world->match()->teamCharacters[static_cast<std::size_t>(team)].size(), 5u)
            << "bots fill the rest";
    }
}

TEST_F(TeamBalance, ATeamOfSixHumansKeepsThemAllWhileTheOtherTeamHasBots) {
    startAsMaster();
    arrive(6);
    // Six members put themselves on Red, as members of an earlier master might stand.
    for (auto& j : joiners)
        j->announce(1);
    world->runFor(6.0);
    EXPECT_EQ(humansOn(1), 6);
    EXPECT_TRUE(world->match()->bots[1].empty()) << "every Red bot made way";
    EXPECT_TRUE(allOf([](Joiner& j) { return j.client->inRoom(); }))
        << "Blue still has bots: a member is disconnected only when both teams hold five humans";
}

}  // namespace
}  // namespace zt
