// The game's referee inside a real room core, as the server configures it: a master (actor 1, its
// player Blue and a Red bot), an honest member (actor 2, Red) and a member that cheats (actor 3, Blue).
// What each may announce, score, deal and stream, and what every other member then hears.
#include "network/contract/MatchEventCodec.h"
#include "network/contract/MatchLimits.h"
#include "network/contract/PoseCodec.h"
#include "rules/GameRoomRules.h"
#include "rules/MatchReferee.h"
#include "server/core/CoreHarness.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <random>

namespace zt::server {
namespace {

using namespace net;
namespace ev = matchevents;

constexpr int32_t kMasterView = 1001, kBotView = 1002, kHonestView = 2001, kCheatView = 3001;
constexpr int32_t kBot = 1000;

class MatchRefereeTest : public testing::Test {
  protected:
    explicit MatchRefereeTest(RoomQuotas quotas = {}) : room(config(quotas, rules)) {
        room.room({1, 2, 3});
        EXPECT_TRUE(event(1, ev::spawnCode, spawnOf(1, 0, kMasterView)));
        EXPECT_TRUE(event(1, ev::spawnCode, spawnOf(kBot, 1, kBotView)));
        EXPECT_TRUE(event(2, ev::spawnCode, spawnOf(2, 1, kHonestView)));
        EXPECT_TRUE(event(3, ev::spawnCode, spawnOf(3, 0, kCheatView)));
        EXPECT_TRUE(write(1, ValueTable{{"score", score(0, 0)}}));
    }
    static RoomCoreConfig config(RoomQuotas quotas, std::shared_ptr<GameRoomRules>& rules) {
        RoomCoreConfig c;
        c.quotas = quotas;
        Result<std::shared_ptr<GameRoomRules>> made = applyGameRoomSettings(c);
        EXPECT_TRUE(made) << made.error();
        if (made) rules = made.value();
        return c;
    }

  public:
    static Value score(int32_t blue, int32_t red) { return Value(ValueArray{Value(blue), Value(red)}); }

  protected:
    static Value spawnOf(int32_t id, int32_t team, int32_t view, std::string nickname = "F") {
        return ev::encode(ev::Spawn{id, {0, 0, 0}, team, view, 100, std::move(nickname)});
    }

    /// Whether an event from `from` to everyone reached the others.
    bool event(PeerId from, uint8_t code, Value content) {
        room.send(from,
                  RaiseEventRequest{code, std::move(content), Receivers::others, EventCaching::doNotCache});
        const PeerId other = from == 1 ? 2 : 1;
        bool heard = false;
        for (const EventMessage& e : room.takeOf<EventMessage>(other))
            heard = heard || e.code == code;
        clear();
        return heard;
    }
    bool kill(PeerId from, int32_t shooter, int32_t dead) {
        return event(from, ev::killerInfoCode, ev::encode(ev::KillerInfo{shooter, dead}));
    }
    /// Whether a call reached the view's owner (`to` owner) or the others.
    bool call(PeerId from, int32_t view, const std::string& method, ValueArray args,
              RpcTarget target = RpcTarget::owner) {
        room.send(from, RpcRequest{view, method, std::move(args), target});
        const PeerId to =
            target == RpcTarget::owner ? static_cast<PeerId>(ownerOfViewId(view)) : (from == 1 ? 2 : 1);
        const bool heard = !room.takeOf<RpcMessage>(to).empty();
        clear();
        return heard;
    }
    bool born(PeerId from, int32_t view, glm::vec3 at = {0, 0, 0}) {
        return call(from, view, "bornReceived", {Value(Vec3{at.x, at.y, at.z})}, RpcTarget::others);
    }
    bool damage(PeerId from, int32_t victimView, int32_t amount, int32_t shooter) {
        return call(from, victimView, "getDamage", {Value(amount), Value(shooter)});
    }
    bool record(PeerId from, int32_t view, glm::vec3 at) {
        const auto [planar, heightAndYaw] = posecodec::pack({at, 0});
        room.send(from, ViewRecordsRequest{{ViewRecord{view, {Value(planar), Value(heightAndYaw)}}}});
        const bool heard = !room.takeOf<ViewRecordsMessage>(from == 1 ? 2 : 1).empty();
        clear();
        return heard;
    }
    bool write(PeerId from, ValueTable changes, ValueTable expected = {}) {
        room.send(from, SetRoomPropertiesRequest{std::move(changes), std::move(expected)});
        const bool refused = !room.takeOf<OperationFailedMessage>(from).empty();
        clear();
        return !refused;
    }
    /// One point for `team` on top of the room's score, as the game's score writer sends it.
    bool point(PeerId from, int team) {
        std::vector<int32_t> now{_score[0], _score[1]};
        std::vector<int32_t> next = now;
        ++next[static_cast<std::size_t>(team)];
        const bool taken = write(from, ValueTable{{"score", score(next[0], next[1])}},
                                 ValueTable{{"score", score(now[0], now[1])}});
        if (taken) _score = next;
        return taken;
    }
    void clear() {
        for (auto& [peer, inbox] : room.inbox)
            inbox.clear();
    }

    zt::test::LogCapture logs;
    std::shared_ptr<GameRoomRules> rules;  // before the room, which is made with them
    net::test::CoreHarness room;
    std::vector<int32_t> _score{0, 0};
};

TEST_F(MatchRefereeTest, AKillNoticeComesFromTheDeadFightersOwnerOnceALifeAndPaysForOnePoint) {
    struct Step {
        const char* what;
        PeerId from;
        int32_t shooter, dead;
        bool allowed;
    } steps[] = {
        {"another member's fighter", 3, kBot, 1, false},
        {"its own death by its own hand", 3, 3, 3, true},
        {"the same death again", 3, 3, 3, false},
        {"dead already, now by a foe", 3, kBot, 3, false},
    };
    for (const Step& s : steps)
        EXPECT_EQ(kill(s.from, s.shooter, s.dead), s.allowed) << s.what;
    EXPECT_TRUE(born(3, kCheatView));
    const Step afterBirth[] = {
        {"a shooter of its own team", 3, 1, 3, false},
        {"a shooter nobody announced", 3, 999, 3, false},
        {"a shooter of the other team", 3, kBot, 3, true},
        {"the honest member's death", 2, 1, 2, true},
    };
    for (const Step& s : afterBirth)
        EXPECT_EQ(kill(s.from, s.shooter, s.dead), s.allowed) << s.what;

    // Each accepted notice pays for one point of the shooter's team, to its sender only.
    EXPECT_TRUE(point(3, 0)) << "its own hand: Blue's point";
    EXPECT_FALSE(point(3, 0)) << "one point a notice";
    EXPECT_TRUE(point(3, 1)) << "the bot's: Red's point";
    EXPECT_FALSE(point(3, 1));
    EXPECT_TRUE(point(2, 0));
    for (int i = 0; i < 60; ++i)
        EXPECT_FALSE(point(i % 2 ? 2 : 3, i % 2)) << "a bare point";
    EXPECT_EQ(_score, (std::vector<int32_t>{2, 1}));
    EXPECT_EQ(rules->refusals().kills, 5u);
    EXPECT_EQ(rules->refusals().scores, 62u);
    EXPECT_TRUE(logs.warned("kill notice for fighter 1, which it does not own"));
}

TEST_F(MatchRefereeTest, NoPointIsWrittenOnceATeamHasReachedTheTarget) {
    for (int i = 0; i < 70; ++i) {
        ASSERT_TRUE(kill(2, 1, 2)) << i;
        ASSERT_TRUE(point(2, 0)) << i;
        ASSERT_TRUE(born(2, kHonestView));
    }
    EXPECT_TRUE(kill(2, 1, 2));
    EXPECT_FALSE(point(2, 0)) << "the seventy-first";
    EXPECT_EQ(_score, (std::vector<int32_t>{70, 0}));
    EXPECT_TRUE(logs.warned("the match is over"));
}

TEST_F(MatchRefereeTest, DamageComesFromTheCallersOwnShooterOfTheOtherTeamWithinItsGun) {
    const Result<GunFigures> guns = GunFigures::load(GunFigures::defaultFile());
    ASSERT_TRUE(guns) << guns.error();
    const int rifleHeadShot = guns->guns[0].mostDamageOfOneHit();
    struct Case {
        const char* what;
        int32_t victimView, amount, shooter;
        bool allowed;
    } before[] = {
        {"a team-mate", kMasterView, 10, 3, false},
        {"a shooter it does not own", kHonestView, 10, kBot, false},
        {"the victim as its own shooter", kHonestView, 10, 2, false},
        {"more than any gun", kHonestView, guns->strongestHit() + 1, 3, false},
        {"negative", kHonestView, -5, 3, false},
        {"a view without a fighter", 3999, 10, 3, false},
        {"a shooter whose gun was not announced", kHonestView, 10, 3, false},
    };
    for (const Case& c : before)
        EXPECT_EQ(damage(3, c.victimView, c.amount, c.shooter), c.allowed) << c.what;

    EXPECT_FALSE(event(3, ev::initializeWeaponCode, ev::encode(ev::InitializeWeapon{0, 1})))
        << "another's gun";
    EXPECT_FALSE(event(3, ev::initializeWeaponCode, ev::encode(ev::InitializeWeapon{999, 3})));
    EXPECT_TRUE(event(3, ev::initializeWeaponCode, ev::encode(ev::InitializeWeapon{0, 3})));
    EXPECT_TRUE(event(1, ev::initializeWeaponCode, ev::encode(ev::InitializeWeapon{0, 1})));
    // A bot is armed as it is made, just before its spawn goes out.
    EXPECT_TRUE(event(1, ev::initializeWeaponCode, ev::encode(ev::InitializeWeapon{0, 999})));
    EXPECT_TRUE(event(1, ev::spawnCode, spawnOf(999, 1, 1003)));
    room.now += 2000;
    EXPECT_TRUE(damage(3, kHonestView, rifleHeadShot, 3)) << "a head shot of its rifle";
    EXPECT_FALSE(damage(3, kHonestView, rifleHeadShot + 1, 3)) << "more than its rifle's head shot";
    EXPECT_TRUE(damage(1, kHonestView, 1, 1)) << "the master's own player";
    EXPECT_TRUE(damage(1, kCheatView, 1, 999)) << "the master's bot";
    EXPECT_FALSE(damage(1, kCheatView, 1, kBot)) << "a bot never armed";

    // The rifle's fire rate and a little more, never a burst beyond: a second's calls at once, then
    // an honest pace for five seconds.
    room.now += 2000;
    const double perSecond = 1.0 / guns->guns[0].fireRate + MatchReferee::kExtraHitsPerSecond;
    int burst = 0;
    for (int i = 0; i < 100; ++i)
        burst += damage(3, kHonestView, 1, 3);
    EXPECT_NEAR(burst, perSecond, 1.5);
    int paced = 0;
    for (int i = 0; i < 50; ++i) {
        room.now += guns->guns[0].fireRate * 1000.0;
        paced += damage(3, kHonestView, 1, 3);
    }
    EXPECT_EQ(paced, 50);
}

TEST_F(MatchRefereeTest, RecordsThatTeleportAreDroppedAndABirthMovesAFighterAnywhere) {
    // A run, a jump and a fall of 20 m within a second and a half: every record passes.
    glm::vec3 at{0, 0, 0};
    for (int i = 0; i < 30; ++i) {
        room.now += 100;
        at += glm::vec3(0.6f, i < 15 ? 0.0f : -20.0f / 15.0f, 0);
        ASSERT_TRUE(record(2, kHonestView, at)) << i;
    }
    // 300 m in 100 ms, again and again: dropped, every copy keeps the fighter where it was.
    int passed = 0;
    for (int i = 0; i < 20; ++i) {
        room.now += 100;
        passed += record(3, kCheatView, {i % 2 ? 300.0f : -300.0f, 0, 0});
    }
    EXPECT_EQ(passed, 0);
    EXPECT_TRUE(logs.warned("moved"));
    // A birth puts a fighter at its spawn point, however far.
    EXPECT_TRUE(kill(2, 1, 2));
    EXPECT_TRUE(born(2, kHonestView, {200, 0, 0}));
    EXPECT_TRUE(record(2, kHonestView, {200.5f, 0, 0}));
}

class AnswerCharges : public MatchRefereeTest {
  protected:
    static RoomQuotas tight() {
        RoomQuotas q;
        q.messagesPerSecond = 1;
        q.messageBurst = 60;
        return q;
    }
    AnswerCharges() : MatchRefereeTest(tight()) {}
};

TEST_F(AnswerCharges, TheMastersAnswersToAnotherMembersQuestionsAreChargedToTheAsker) {
    // The asker's questions and the master's answers would take the master past its quota: they are
    // the asker's to pay, and the asker runs out, not the master.
    int answered = 0;
    for (int i = 0; i < 40; ++i) {
        room.send(3, RaiseEventRequest{ev::getKDCode, ev::encode(ev::GetKD{1}), Receivers::masterClient,
                                       EventCaching::doNotCache});
        answered += event(1, ev::setKDCode, ev::encode(ev::SetKD{3, 1, 0, 0}));
    }
    int own = 0;
    for (int i = 0; i < 40; ++i)
        own += event(1, 42, Value(i));
    EXPECT_EQ(own, 40) << "the master's own events all pass";
    EXPECT_LT(answered, 40);
    EXPECT_GT(answered, 0);
    EXPECT_FALSE(logs.warned("over-rate message from peer 1 ")) << "the master is never over its quota";
    EXPECT_TRUE(logs.warned("more answers asked of another member than allowed"));
    // Unasked answers are the master's own.
    EXPECT_TRUE(event(1, ev::setKDCode, ev::encode(ev::SetKD{2, 1, 0, 0})));
}

TEST_F(MatchRefereeTest, NicknamesAreUniqueInARoomAndCleanInSpawns) {
    const std::string name = room.core.rooms()[0].name;
    room.connect(4, "Ann");
    room.connect(5, "Ann");
    room.send(4, JoinRoomRequest{name});
    room.send(5, JoinRoomRequest{name});
    const auto joined = room.takeOf<JoinedMessage>(5);
    ASSERT_EQ(joined.size(), 1u);
    std::vector<std::string> names;
    for (const MemberInfo& m : joined[0].members)
        names.push_back(m.nickname);
    EXPECT_EQ(names.back(), "Ann (2)");
    EXPECT_EQ(names[names.size() - 2], "Ann");
    clear();

    // A player's spawn carries the member's name in the room; a bot's its own, cleaned.
    room.send(5, RaiseEventRequest{ev::spawnCode, spawnOf(5, 1, 5001, "Ann\n" + std::string(3009, 'x')),
                                   Receivers::others, EventCaching::addToRoomCache});
    room.send(1,
              RaiseEventRequest{ev::spawnCode, spawnOf(999, 0, 1003, "Bot\x1b[2J\n" + std::string(3009, 'y')),
                                Receivers::others, EventCaching::addToRoomCache});
    std::vector<std::string> shown;
    for (const EventMessage& e : room.takeOf<EventMessage>(2))
        if (auto s = ev::decodeSpawn(e.content)) shown.push_back(s->nickname);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], "Ann (2)");
    EXPECT_EQ(shown[1].substr(0, 5), "Bot[2");
    EXPECT_LE(shown[1].size(), 32u);
    EXPECT_EQ(shown[1].find_first_of("\n\x1b"), std::string::npos);
    // A later joiner's replay holds the same names.
    room.connect(6, "Cy");
    room.send(6, JoinRoomRequest{name});
    std::vector<std::string> replayed;
    for (const EventMessage& e : room.takeOf<EventMessage>(6))
        if (auto s = ev::decodeSpawn(e.content); s && s->id >= 5) replayed.push_back(s->nickname);
    EXPECT_EQ(replayed, shown);
}

/// Random match traffic, well-formed and not, from four members (one master) with their fighters:
/// spawns, deaths, births, guns, points, damage, records, questions, departures and returns. Whatever
/// comes, the core stands, no team passes the target, and the score never runs ahead of the kill
/// notices the members heard.
TEST(MatchRefereeFuzz, RandomTrafficNeverBuysAPointWithoutAKill) {
    int pointsScored = 0;
    for (uint32_t seed : {1u, 2u, 3u, 4u}) {
        RoomCoreConfig config;
        ASSERT_TRUE(applyGameRoomSettings(config));
        config.quotas.messagesPerSecond = 1e6;
        config.quotas.messageBurst = 1e6;
        net::test::CoreHarness room(config);
        room.room({1, 2, 3, 4});
        std::mt19937 random(seed);
        const auto pick = [&](int n) { return static_cast<int32_t>(random() % static_cast<uint32_t>(n)); };
        int heardNotices = 0;
        int32_t pointsSeen = 0;
        Value held;  // the score as the members heard it
        for (int step = 0; step < 4000; ++step) {
            room.now += pick(200);
            const PeerId from = static_cast<PeerId>(1 + pick(4));
            const int32_t actor = static_cast<int32_t>(from);  // join order: peer n is actor n here
            const int32_t id = pick(3) == 0 ? 1000 - pick(3) : 1 + pick(5);
            const int32_t view = (1 + pick(5)) * kViewIdsPerActor + 1 + pick(3);
            switch (pick(9)) {
                case 0:
                    room.send(from,
                              RaiseEventRequest{ev::spawnCode,
                                                ev::encode(ev::Spawn{id, {0, 0, 0}, pick(3), view, 100, "n"}),
                                                Receivers::others, EventCaching::addToRoomCache});
                    break;
                case 1:
                    room.send(from,
                              RaiseEventRequest{ev::killerInfoCode,
                                                ev::encode(ev::KillerInfo{pick(4) ? id : -1, 1 + pick(5)}),
                                                Receivers::all, EventCaching::doNotCache});
                    break;
                case 2:
                    room.send(from,
                              RpcRequest{view, "bornReceived", {Value(Vec3{0, 0, 0})}, RpcTarget::others});
                    break;
                case 3:
                    room.send(from, RaiseEventRequest{ev::initializeWeaponCode,
                                                      ev::encode(ev::InitializeWeapon{pick(10) - 1, id}),
                                                      Receivers::others, EventCaching::doNotCache});
                    break;
                case 4: {
                    // Half of them a proper next point on the score as heard, half anything.
                    const int team = pick(2);
                    const ValueArray* now = held.as<ValueArray>();
                    const int32_t blue = now ? *(*now)[0].as<int32_t>() : 0,
                                  red = now ? *(*now)[1].as<int32_t>() : 0;
                    const Value next = pick(2)
                                           ? MatchRefereeTest::score(blue + (team == 0), red + (team == 1))
                                           : MatchRefereeTest::score(pick(80), pick(80));
                    room.send(from, SetRoomPropertiesRequest{ValueTable{{"score", next}},
                                                             ValueTable{{"score", held}}});
                    break;
                }
                case 5:
                    room.send(
                        from,
                        RpcRequest{view, "getDamage", {Value(pick(600) - 50), Value(id)}, RpcTarget::owner});
                    break;
                case 6: {
                    const auto [planar, heightAndYaw] =
                        posecodec::pack({{static_cast<float>(pick(600) - 300), 0, 0}, 0});
                    room.send(from, ViewRecordsRequest{{ViewRecord{actor * kViewIdsPerActor + 1 + pick(3),
                                                                   {Value(planar), Value(heightAndYaw)}}}});
                    break;
                }
                case 7:
                    room.send(from, RaiseEventRequest{static_cast<uint8_t>(101 + pick(9)), Value(pick(3)),
                                                      Receivers::masterClient, EventCaching::doNotCache});
                    break;
                default:
                    if (pick(20) == 0) {  // a departure and a return under the same peer
                        room.core.peerDisconnected(from, room.now);
                        room.flush();
                        room.connect(from);
                        room.send(from, JoinRandomRoomRequest{});
                    }
                    break;
            }
            // Every member hears every notice and score change: peer 1's ear is enough, unless it is away.
            for (const ServerMessage& m : room.inbox[1]) {
                if (const auto* e = std::get_if<EventMessage>(&m); e && e->code == ev::killerInfoCode)
                    ++heardNotices;
                if (const auto* p = std::get_if<RoomPropertiesChangedMessage>(&m))
                    if (const Value* s = p->changes.find("score"))
                        if (const ValueArray* a = s->as<ValueArray>(); a && a->size() == 2) {
                            pointsSeen = *(*a)[0].as<int32_t>() + *(*a)[1].as<int32_t>();
                            held = *s;
                        }
            }
            for (auto& [peer, inbox] : room.inbox)
                inbox.clear();
            ASSERT_LE(pointsSeen, heardNotices) << "seed " << seed << " step " << step;
            ASSERT_LE(pointsSeen, 2 * matchlimits::killsTarget);
        }
        pointsScored += pointsSeen;
    }
    EXPECT_GT(pointsScored, 0) << "some of the traffic makes a match";
}

}  // namespace
}  // namespace zt::server
