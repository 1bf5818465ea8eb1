// `zintar client`: a headless member of an online match, for tests and load. It connects to the room
// server, presses Play (joining a random room or creating one), plays its fighter with the autopilot
// through the touch controls as `zintar sim` does (or stands still without --autopilot), and stays until
// the match ends or --seconds have passed. Then it leaves and prints what it saw: with --json one JSON
// object (room, node, actor, map, master, end, score, winner, fighters, bytesIn, bytesOut, rttMs, seconds,
// code). With --private it makes a private room instead, prints "room code: CODE" as soon as it has the
// code and starts the match --start-after seconds later; with --room CODE it joins a friend's room.
// With --trace FILE it also writes what it saw frame by frame (ClientTrace.h).
//
// Its log says when it is in the match ("client: in the match of room R as actor N (master), score Blue
// a : Red b") and each change of the score after that ("client: score Blue a : Red b"): the events that
// tests and load runs wait for.
//
// It runs on the real clock at the game's frame rate, like a windowed game without the window.
#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>

#include "app/ClientTrace.h"
#include "app/Command.h"
#include "app/ConnectionSettings.h"
#include "app/GameEngine.h"
#include "app/GameScenes.h"
#include "match/Character.h"
#include "match/NetworkView.h"
#include "match/OnlineDeathmatchManager.h"
#include "match/ScoreboardRoster.h"
#include "network/lobby/FriendsRoom.h"
#include "network/lobby/MainMenuManager.h"
#include "network/lobby/ZintarLauncher.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Prefs.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/net/NetClient.h"
#include "player/PlayerAutopilot.h"

namespace zt::app {
namespace {

using Clock = std::chrono::steady_clock;

struct ClientOptions {
    net::NetSettings connection;
    bool autopilot = false;
    bool json = false;
    double seconds = 900;
    uint64_t seed = 1;
    std::string nickname;
    std::string trace;
    std::string room;          ///< a private room's code to join
    bool makePrivate = false;  ///< make a private room and print its code
    double startAfter = 0;     ///< seconds from the private room's making to its match's start
};

/// "player" for a human's fighter, "humanAI" for a bot, on every member: a copy is a human's when its
/// id is the actor number of the member that owns it.
std::string kindOf(const Character& c) {
    switch (c.type) {
        case CharacterType::player:
            return "player";
        case CharacterType::humanAI:
            return "humanAI";
        default:
            break;
    }
    const auto* view = c.getComponent<NetworkView>();
    return view && view->ownerActor() == c.id ? "player" : "humanAI";
}

struct Outcome {
    std::string room;
    std::string node;  ///< HOST:PORT of the server node that hosts the room
    int32_t actor = 0;
    int map = 0;  ///< the arena's build index
    bool master = false;
    std::string end = "left";
    std::vector<int32_t> score{0, 0};
    int winner = 0;
    std::vector<FighterScore> fighters;
    bool offline = false;
    std::string cause;
    std::string code;  ///< the private room's, if it was one
    /// Received while in the match scene, and for how long: the steady traffic of a member.
    uint64_t matchBytesIn = 0;
    double matchSeconds = 0;
};

nlohmann::ordered_json toJson(const Outcome& o, const net::TransportStats& traffic, double seconds) {
    nlohmann::ordered_json j;
    j["room"] = o.room;
    j["node"] = o.node;
    j["actor"] = o.actor;
    j["map"] = o.map;
    j["master"] = o.master;
    j["end"] = o.end;
    j["score"] = o.score;
    j["winner"] = o.winner;
    j["fighters"] = o.fighters;
    j["bytesIn"] = traffic.bytesIn;
    j["bytesOut"] = traffic.bytesOut;
    j["rttMs"] = traffic.roundTripMs;
    j["seconds"] = seconds;
    j["matchBytesIn"] = o.matchBytesIn;
    j["matchSeconds"] = o.matchSeconds;
    j["offline"] = o.offline;
    j["cause"] = o.cause;
    j["code"] = o.code;
    return j;
}

/// Plays one online match headless, frame by frame on the real clock.
class HeadlessMember {
  public:
    explicit HeadlessMember(const ClientOptions& options) : _options(options) {
        _engine = std::make_unique<Engine>(
            EngineConfig{.headless = false, .seed = options.seed, .memoryPrefs = true});
        addGameServices(*_engine, nullptr, true, gameTransport());
        _net = _engine->subsystem<net::NetClient>();
        if (!options.nickname.empty())
            Prefs::global().setString(ZintarLauncher::nicknameKey, options.nickname);
        GameSceneOptions scenes = GameSceneOptions::standard();
        scenes.visuals = false;
        scenes.connection = options.connection;
        if (options.autopilot)
            scenes.extraMapContent = [](Scene&, int) {
                GameObject::create("Autopilot")->addComponent<PlayerAutopilot>();
            };
        registerGameScenes(_engine->world(), scenes);
        if (!options.trace.empty()) {
            _trace = std::make_unique<ClientTrace>(options.trace);
            if (!_trace->ok()) log::warn("client: cannot write the trace to {}", options.trace);
        }
    }

    /// Runs until the match is over for this member; returns 0, or 1 when no match could be joined.
    int run() {
        const auto started = Clock::now();
        _engine->world().loadSceneNow(0);
        while (!_done) {
            _engine->step();
            _seconds = std::chrono::duration<double>(Clock::now() - started).count();
            frame();
        }
        return _failed ? 1 : 0;
    }

    const Outcome& outcome() const { return _outcome; }
    double seconds() const { return _seconds; }
    net::TransportStats traffic() const {
        return _net && _net->transport() ? _net->transport()->stats() : net::TransportStats{};
    }
    const std::string& failure() const { return _failure; }

  private:
    enum class Phase { lobby, joining, playing, lingering, leaving, fallingBack };
    static constexpr double kLingerSeconds = 2.0;

    void frame() {
        auto* match = World::findObjectOfType<OnlineDeathmatchManager>();
        if (match && match->matchStats) _board.observe(*match->matchStats);
        if (_trace && _phase == Phase::playing) _trace->frame(*_net, match);
        const bool timeUp = _seconds >= _options.seconds;
        switch (_phase) {
            case Phase::lobby:
                if (_net->offlineMode()) return fail("the room server cannot be reached");
                if (_net->state() == net::ConnectionState::connectedToMaster && MainMenuManager::instance) {
                    FriendsRoom* friends = FriendsRoom::instance.get();
                    if (_options.makePrivate && friends)
                        friends->playWithFriends();
                    else if (!_options.room.empty() && friends)
                        friends->joinByCode(_options.room);
                    else
                        MainMenuManager::instance->playClicked();
                    _phase = Phase::joining;
                }
                if (timeUp) return fail("no connection within the time given");
                return;
            case Phase::joining:
                privateRoom();
                if (match) {
                    _phase = Phase::playing;
                    _matchStart = traffic();
                    _matchStartSeconds = _seconds;
                    return;
                }
                if (_net->offlineMode()) return fail("the connection ended before a match began");
                if (FriendsRoom* friends = FriendsRoom::instance.get();
                    friends && !friends->failure().empty())
                    return fail(friends->failure());
                if (timeUp) return fail("no match within the time given");
                return;
            case Phase::playing:
                if (!match) {
                    // The connection went: the match scene has given way to the lobby. The report keeps
                    // what it saw online, captured below while the match ran.
                    _outcome.cause = std::string(net::toString(_net->lastDisconnectCause()));
                    _phase = Phase::fallingBack;
                    _fallBackUntil = _seconds + _net->settings().connectTimeoutMs / 1000.0 + 2.0;
                    return;
                }
                capture(*match, match->isMatchEnded);
                announce(*match);
                if (match->isMatchEnded || timeUp) {
                    _endedByRules = match->isMatchEnded;
                    // Like a player on the end screen, it stays a moment before it leaves, so that the
                    // others see the end of the match before they see it go.
                    _phase = Phase::lingering;
                    _leaveAt = _seconds + (match->isMatchEnded ? kLingerSeconds : 0.0);
                    _membersAtTheEnd.clear();
                    for (const net::NetMember& m : _net->members())
                        _membersAtTheEnd.push_back(m.actorNumber);
                }
                return;
            case Phase::lingering:
                // The kills announced just before the end keep arriving for a while: the members' ends
                // lie apart by their clocks' differences, and a far member's last notice may need a
                // resend. So the board is read again on every frame until the first member leaves (a
                // member leaving takes its fighters' rows with it); every member then reports what the
                // service had passed on before that departure.
                if (!_boardFinal && match && everyoneStillHere())
                    capture(*match, _endedByRules);
                else
                    _boardFinal = true;
                if (_seconds < _leaveAt) return;
                _net->leaveRoom();
                _phase = Phase::leaving;
                _leaveUntil = _seconds + 3.0;
                return;
            case Phase::leaving:
                if (!_net->inRoom() || _seconds >= _leaveUntil) _done = true;
                return;
            case Phase::fallingBack:
                // The lobby tries the server once more, then falls back to offline mode.
                if (_net->offlineMode() || _seconds >= _fallBackUntil || timeUp) {
                    _outcome.offline = _net->offlineMode();
                    _done = true;
                }
                return;
        }
    }

    /// In a private room before its match: says its code as soon as it is known, and the maker starts
    /// the match --start-after seconds after the room was made.
    void privateRoom() {
        const net::NetRoom* room = _net->room();
        if (!room || room->code.empty()) return;
        if (_outcome.code.empty()) {
            _outcome.code = room->code;
            _privateSince = _seconds;
            std::printf("room code: %s\n", room->code.c_str());
            std::fflush(stdout);
        }
        FriendsRoom* friends = FriendsRoom::instance.get();
        if (_options.makePrivate && !_started && friends && friends->inPrivateLobby() &&
            _seconds - _privateSince >= _options.startAfter) {
            _started = true;
            friends->start();
        }
    }

    bool everyoneStillHere() const {
        return std::all_of(_membersAtTheEnd.begin(), _membersAtTheEnd.end(),
                           [&](int32_t actor) { return _net->member(actor) != nullptr; });
    }

    void capture(OnlineDeathmatchManager& match, bool ended) {
        const std::vector<int32_t> score = match.knownScore();
        _outcome.score = score;
        _outcome.winner = OnlineDeathmatchManager::winnerOf(score);
        if (ended) {
            const bool byKills = std::any_of(score.begin(), score.end(), [](int32_t s) {
                return s >= OnlineDeathmatchManager::killsTarget;
            });
            _outcome.end = byKills ? "kills" : "clock";
        }
        if (match.matchStats) _outcome.fighters = _board.fighters(*match.matchStats);
        if (const net::NetRoom* room = _net->room()) {
            _outcome.room = room->name;
            _outcome.node = _net->nodeAddress();
            _outcome.actor = _net->localActor();
            _outcome.master = _net->isMasterClient();
        }
        _outcome.map = World::current().activeScene().buildIndex();
        _outcome.matchBytesIn = traffic().bytesIn - _matchStart.bytesIn;
        _outcome.matchSeconds = _seconds - _matchStartSeconds;
    }

    /// Lines that tests and load runs wait for: once in the match (the room, the seat, the score then),
    /// and at every change of the score after that.
    void announce(const OnlineDeathmatchManager& match) {
        const std::vector<int32_t> score = match.knownScore();
        const auto shown = [&](std::size_t team) { return team < score.size() ? score[team] : 0; };
        if (!_announced) {
            _announced = true;
            log::info("client: in the match of room {} as actor {}{}, score Blue {} : Red {}", _outcome.room,
                      _outcome.actor, _outcome.master ? " (master)" : "", shown(0), shown(1));
        } else if (score != _announcedScore) {
            log::info("client: score Blue {} : Red {}", shown(0), shown(1));
        }
        _announcedScore = score;
    }

    void fail(std::string why) {
        _failure = std::move(why);
        _outcome.cause = std::string(net::toString(_net->lastDisconnectCause()));
        _outcome.offline = _net->offlineMode();
        _failed = true;
        _done = true;
    }

    ClientOptions _options;
    std::unique_ptr<Engine> _engine;
    net::NetClient* _net = nullptr;
    std::unique_ptr<ClientTrace> _trace;
    ScoreboardRoster _board{kindOf};  ///< the scoreboard as this member sees it
    Outcome _outcome;
    Phase _phase = Phase::lobby;
    double _seconds = 0;
    net::TransportStats _matchStart;
    double _matchStartSeconds = 0;
    double _leaveAt = 0;
    bool _endedByRules = false;
    std::vector<int32_t> _membersAtTheEnd;
    bool _boardFinal = false;
    bool _announced = false;
    std::vector<int32_t> _announcedScore;
    double _leaveUntil = 0;
    double _fallBackUntil = 0;
    double _privateSince = 0;
    bool _started = false;
    bool _done = false;
    bool _failed = false;
    std::string _failure;
};

/// What the command line says, before the connection settings are resolved.
struct ClientCommandLine {
    std::optional<std::string> server;
    bool autopilot = false;
    bool json = false;
    int seconds = 900;
    std::optional<uint64_t> seed;
    std::string nickname;
    std::optional<int> matchSeconds;
    std::string trace;
    std::string room;
    bool makePrivate = false;
    double startAfter = 0;
};

void addClientOptions(CLI::App& cli, ClientCommandLine& o) {
    addServerOption(cli, o.server);
    cli.add_flag("--autopilot", o.autopilot,
                 "play the fighter with the autopilot through the touch controls");
    cli.add_option("--seconds", o.seconds, "leave after this many seconds if the match has not ended")
        ->type_name("N")
        ->check(CLI::Range(1, 86400))
        ->capture_default_str();
    cli.add_flag("--json", o.json, "print one JSON object at the end");
    cli.add_option("--nickname", o.nickname, "the name the others see (default: a generated one)")
        ->type_name("NAME");
    addSeedOption(cli, o.seed, "the random source's seed (default: a fresh one each start)");
    cli.add_option("--match-seconds", o.matchSeconds,
                   "a shorter match, for tests (give every member of the room the same)")
        ->type_name("N")
        ->check(CLI::Range(10, 3600));
    cli.add_option("--trace", o.trace,
                   "write every fighter's position, the clocks and the hits between members, frame by frame, "
                   "to FILE")
        ->type_name("FILE");
    addRoomCodeOption(cli, o.room);
    cli.add_flag("--private", o.makePrivate,
                 "make a private room for friends; prints \"room code: CODE\" as soon as it has one")
        ->excludes("--room");
    cli.add_option("--start-after", o.startAfter,
                   "with --private: start the match this many seconds after the room was made (friends may "
                   "join the running match)")
        ->type_name("S")
        ->check(CLI::Range(0.0, 3600.0))
        ->capture_default_str();
}

int client(const ClientCommandLine& line) {
    const Result<ConnectionSettings> connection = connectionSettingsFor(line.server);
    if (!connection) {
        log::error("{}", connection.error());
        return 2;
    }
    for (const std::string& warning : connection->warnings)
        log::warn("server settings: {}", warning);
    ClientOptions options;
    options.connection = connection->net;
    options.autopilot = line.autopilot;
    options.json = line.json;
    options.seconds = line.seconds;
    options.seed = line.seed ? *line.seed : Random::entropySeed();
    options.nickname = line.nickname;
    options.trace = line.trace;
    options.room = line.room;
    options.makePrivate = line.makePrivate;
    options.startAfter = line.startAfter;
    if (line.matchSeconds) OnlineDeathmatchManager::matchDuration = *line.matchSeconds;
    log::info("client: room server {}{}:{}", options.connection.webSocket ? "ws://" : "",
              options.connection.host, options.connection.port);
    HeadlessMember member(options);
    const int status = member.run();
    const Outcome& o = member.outcome();
    if (status != 0) log::error("client: {} ({})", member.failure(), o.cause);
    if (options.json) {
        nlohmann::ordered_json j = toJson(o, member.traffic(), member.seconds());
        if (status != 0) j["error"] = member.failure();
        std::puts(j.dump().c_str());
    } else if (status == 0) {
        std::printf("room %s, actor %d%s: %s, Blue %d : Red %d\n", o.room.c_str(), o.actor,
                    o.master ? " (master)" : "", o.end.c_str(), o.score.size() > 0 ? o.score[0] : 0,
                    o.score.size() > 1 ? o.score[1] : 0);
        for (const FighterScore& f : o.fighters)
            std::printf("  %-4s %-10s id %4d  kills %3d  deaths %3d  %s\n", f.team == 0 ? "Blue" : "Red",
                        f.nickname.c_str(), f.id, f.kills, f.deaths, f.type.c_str());
        const net::TransportStats t = member.traffic();
        std::printf("%.1f s; %llu bytes in, %llu out; round trip %.1f ms\n", member.seconds(),
                    static_cast<unsigned long long>(t.bytesIn), static_cast<unsigned long long>(t.bytesOut),
                    t.roundTripMs);
    }
    std::fflush(stdout);
    return status;
}

const CommandRegistration registration{
    {"client", "a headless member of an online match, for tests and load (zintar client --help)", "",
     [](CLI::App& cli) -> CommandRun {
         auto line = std::make_shared<ClientCommandLine>();
         addClientOptions(cli, *line);
         return [line] { return client(*line); };
     }}};

}  // namespace
}  // namespace zt::app
