/*
 * Plays one match of bots, optionally with a local player, without a display and at a fixed frame
 * length, and gathers its outcome. The constructor builds the engine, its services, the bot
 * template and the scene in that order; step() then advances one frame and feeds the observers,
 * and finish() steps until the match is over and reads out the totals. A setup failure is kept as
 * text in the result instead of thrown, and both step() and finish() stop on it. The shot and
 * perception counters are statics of AIActions, so simulations have to run one after another.
 */
#include "bots/sim/MatchSimulation.h"

#include <algorithm>
#include <chrono>

#include "bots/AIHuman.h"
#include "bots/BotTemplate.h"
#include "bots/sim/StuckWatch.h"
#include "match/ArenaScene.h"
#include "match/GameConstants.h"
#include "match/MapInfo.h"
#include "match/MatchScene.h"
#include "match/OnlineDeathmatchManager.h"
#include "match/VariousPrefabs.h"
#include "network/contract/RoomKeys.h"
#include "network/events/NetworkMatchInterface.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/net/NetClient.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "server/hub/LocalRoom.h"
#include "weapons/GunTemplates.h"
#include "weapons/WeaponHitManager.h"

namespace zt {

namespace {

const char* typeName(CharacterType type) {
    switch (type) {
        case CharacterType::player:
            return "player";
        case CharacterType::humanAI:
            return "humanAI";
        case CharacterType::inactiveThirdPerson:
            return "inactiveThirdPerson";
        case CharacterType::fakeCharacter:
            return "fakeCharacter";
    }
    // Reached only by a value that has no case above.
    return "unknown";
}

/// The roster adapter: the match fills each team from the nine table names; a team still short gets
/// bots with generated names, so the fill never waits for a name that cannot become free.
void topUpRoster(OnlineDeathmatchManager& match) {
    // The count comes from teamCharacters while this loop appends only to bots, so it ends only if
    // spawnBot registers the new fighter in teamCharacters.
    for (int t = 0; t < match.numOfTeams; ++t) {
        while (static_cast<int>(match.teamCharacters[t].size()) < OnlineDeathmatchManager::playersPerTeam) {
            // Collected again for each new bot and over all teams, so a name given in the previous
            // round already counts as taken.
            std::vector<std::string> taken;
            for (const auto& list : match.bots)
                for (const Handle<Character>& b : list)
                    if (Character* c = b.get()) taken.push_back(c->nickname());
            const int id = match.nextIdAvailable(1000);
            // With no free id or no spawned bot the fill stops for all teams, since another try
            // would loop on the same failure.
            if (id < 0) return;
            Character* bot = match.spawnBot(t, id, generatedBotName(taken));
            if (!bot) return;
            // countStates() and bots() walk this list, so a bot left out of it would be missing
            // from the state times.
            match.bots[t].push_back(bot);
        }
    }
}

// Adds one frame length per living bot to the slot of its current state, so the sums are
// bot-seconds: six roaming bots in a frame of 1/30 s add 0.2 s to slot 0. Slots are WanderWP,
// LookAround, Attack, and 3 for whatever remains, which is Chase. A state switches at the end of
// its own tick, so the time goes to the state the bot holds after the frame.
void countStates(const OnlineDeathmatchManager& match, double frame, std::array<double, 4>& seconds) {
    for (const auto& team : match.bots)
        for (const Handle<Character>& handle : team) {
            // The cast yields null both for a destroyed fighter and for one that is not an
            // AIHuman.
            auto* bot = dynamic_cast<AIHuman*>(handle.get());
            if (!bot || bot->isDead || !bot->machine()) continue;
            const FiniteState* s = bot->machine()->current();
            const int i = s == &bot->wanderWP ? 0 : s == &bot->lookAround ? 1 : s == &bot->attack ? 2 : 3;
            seconds[static_cast<std::size_t>(i)] += frame;
        }
}

void buildSimScene(Scene& scene, int map, const std::function<void(Scene&)>& extra) {
    MatchSceneSetup setup;
    setup.arena = [map](Scene& s) {
        // A failed arena is only logged here; the constructor notices it afterwards by the absent
        // MapInfo.
        if (const Result<void> built = buildArenaScene(map, s); !built) log::error("sim: {}", built.error());
    };
    setup.afterMatch.push_back([](Scene&) {
        GameObject::create("Match Events")->addComponent<NetworkMatchInterface>();
        GameObject::create("Weapon Hits")->addComponent<WeaponHitManager>();
    });
    // An empty function must stay out of the list, because calling one throws.
    if (extra) setup.afterMatch.push_back(extra);
    buildMatchScene(scene, setup);
}

}  // namespace

// Tries every table name with 2, then every one with 3, and so on. With names A and B and "A 2"
// taken the result is "B 2"; once both are taken it is "A 3". The search ends because taken is
// finite while each round offers new names.
std::string generatedBotName(const std::vector<std::string>& taken) {
    for (int n = 2;; ++n)
        for (const std::string& base : GameConstants::casualNames) {
            std::string candidate = base + " " + std::to_string(n);
            if (std::find(taken.begin(), taken.end(), candidate) == taken.end()) return candidate;
        }
}

// The ordered type writes keys in the order they are assigned here. wallSeconds depends on the
// machine, so leave it out when comparing two runs of one seed.
nlohmann::ordered_json SimResult::toJson() const {
    nlohmann::ordered_json j;
    j["map"] = map;
    j["seed"] = seed;
    j["skill"] = bot_skill::name(skill);
    j["end"] = end;
    j["seconds"] = seconds;
    j["score"] = {score[0], score[1]};
    j["winner"] = winner;
    j["winnerText"] = winnerText;
    j["fighters"] = fighters;
    j["shots"] = shots;
    j["hits"] = hits;
    j["headshots"] = headshots;
    j["frames"] = frames;
    j["wallSeconds"] = wallSeconds;
    return j;
}

MatchSimulation::MatchSimulation(const SimConfig& config)
    : _config(config),
      _rows([](const Character& c) { return std::string(typeName(c.type)); }),
      _stuck(std::make_unique<StuckWatch>(config.stuckSeconds)),
      _wallStart(std::chrono::steady_clock::now()) {
    _result.map = config.map;
    _result.seed = config.seed;
    _result.skill = config.skill;
    // These statics outlive a simulation; without the reset the tallies of an earlier run would be
    // added to this one.
    AIActions::exhaustivePerception = config.exhaustivePerception;
    AIActions::countShots = true;
    AIActions::stats() = {};
    AIActions::combatStats() = {};

    // Three frames last 0.1 s, as long as five physics ticks of 0.02 s, so the number of ticks per
    // frame is not constant.
    _engine = std::make_unique<Engine>(EngineConfig{.headless = true,
                                                    .frameTime = 1.0 / 30.0,
                                                    .fixedDeltaTime = 0.02f,
                                                    .seed = config.seed,
                                                    .memoryPrefs = true});
    Engine& engine = *_engine;
    // The service clock runs on game time (milliseconds), so nothing in the match reads the wall clock.
    auto& client = engine.addSubsystem<net::NetClient>(
        nullptr, [] { return Time::current().realtimeSinceStartup() * 1000.0; }, net::localRooms());
    client.nickname("Sim");
    engine.addSubsystem<PhysicsWorld>();
    // Animation drives the reloads (the magazine is refilled by the reload animation). No audio service:
    // nothing is heard in a headless run and nothing in the match depends on sound.
    engine.addSubsystem<AnimationSystem>();
    // The local player's controls and HUD are screens: their pointer events and layout run headless.
    if (config.playerPrefab) ui::installUi(engine);
    {
        ConstructionScope scope;
        GameObject* holder = GameObject::create("Global");
        auto* prefabs = holder->addComponent<VariousPrefabs>();
        prefabs->characterAIprefab = defineBotTemplate(
            config.tuningFile.empty() ? BotTuning::standard() : BotTuning::load(config.tuningFile));
        // Without a player template the match spawns no local player and the roster is bots only.
        prefabs->playerPrefab = config.playerPrefab;
    }
    if (!loadWeaponsPrefabs()) {
        _result.error = "the weapon catalogue could not be loaded";
        return;
    }
    // The builder is stored in the world, so it captures copies of the map and the extra content
    // rather than a reference to the caller's config.
    engine.world().registerScene(config.map, "sim",
                                 [map = config.map, extra = config.extraMapContent](Scene& scene) {
                                     buildSimScene(scene, map, extra);
                                 });
    engine.world().loadSceneNow(config.map);
    // The match has entered its (offline) room; the bots are spawned on the first frame and take the
    // room's level, as they do after the lobby's master has written it.
    if (client.inRoom())
        client.setRoomProperties(net::ValueTable{{room_keys::botSkill, bot_skill::toValue(config.skill)}});
    _match = World::findObjectOfType<OnlineDeathmatchManager>();
    // Either object missing means the scene is unusable, and the error text keeps step() from
    // running a frame.
    if (!match() || !World::findObjectOfType<MapInfo>())
        _result.error = "map " + std::to_string(config.map) + " could not be built";
    _result.setupSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - _wallStart).count();
}

// Puts the switches back for whatever uses AIActions next; the counters keep their values until
// the next constructor clears them.
MatchSimulation::~MatchSimulation() {
    AIActions::countShots = false;
    AIActions::exhaustivePerception = false;
}

OnlineDeathmatchManager* MatchSimulation::match() const {
    return _match.get();
}

// Dead bots are included, unlike in countStates(). The pointers are plain, so fetch them again
// after a step that may destroy fighters.
std::vector<AIHuman*> MatchSimulation::bots() const {
    std::vector<AIHuman*> out;
    if (OnlineDeathmatchManager* m = match())
        for (const auto& team : m->bots)
            for (const Handle<Character>& h : team)
                if (auto* b = dynamic_cast<AIHuman*>(h.get())) out.push_back(b);
    return out;
}

// The end is tested before the frame, so the frame that ends the match is still observed and the
// following call returns false. For the same reason the clock can pass maxSeconds by up to one
// frame.
bool MatchSimulation::step() {
    OnlineDeathmatchManager* m = match();
    if (!_result.error.empty() || !m || m->isMatchEnded || _engine->time().time() >= _config.maxSeconds)
        return false;
    _engine->step();
    // Has to follow the first frame, in which the match spawns its own bots; earlier, every place
    // would go to a generated name. It runs once, so later gaps stay open.
    if (!_toppedUp) {
        topUpRoster(*m);
        _toppedUp = true;
    }
    if (m->matchStats) _rows.observe(*m->matchStats);
    _stuck->observe(*m, _engine->time().time());
    countStates(*m, _engine->config().frameTime, _result.stateSeconds);
    return true;
}

SimResult MatchSimulation::finish() {
    if (!_result.error.empty()) return _result;
    while (step()) {
    }
    OnlineDeathmatchManager& m = *match();
    // False when maxSeconds cut the run short. Those runs also get "clock" as their end below, so
    // this flag is what tells them apart.
    _result.ended = m.isMatchEnded;
    // Let the last frame's kill announcements reach the scoreboard.
    for (int i = 0; i < 3; ++i)
        _engine->step();

    const std::vector<int32_t> score = m.knownScore();
    // A score list shorter than two leaves the remaining entries at their defaults.
    for (std::size_t t = 0; t < 2 && t < score.size(); ++t)
        _result.score[t] = score[t];
    _result.winner = OnlineDeathmatchManager::winnerOf(score);
    _result.end = std::any_of(score.begin(), score.end(),
                              [](int32_t s) { return s >= OnlineDeathmatchManager::killsTarget; })
                      ? "kills"
                      : "clock";
    // The timer counts down, so a duration of 300 with 120 left would give 180 seconds played.
    _result.seconds = OnlineDeathmatchManager::matchDuration - m.timer;
    if (GameObject* message = m.teamWonMessage.get())
        if (auto* text = message->getComponentInChildren<ui::Text>(true)) _result.winnerText = text->text();
    if (m.matchStats) _result.fighters = _rows.fighters(*m.matchStats);
    const CombatStats& combat = AIActions::combatStats();
    _result.shots = combat.shots;
    _result.hits = combat.hits;
    _result.headshots = combat.headshots;
    _result.perception = AIActions::stats();
    if (auto* physics = _engine->subsystem<PhysicsWorld>()) _result.physicsSteps = physics->stepCount();
    _result.frames = _engine->time().frameCount();
    _result.stuck = _stuck->events();
    _result.wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - _wallStart).count();
    return _result;
}

SimResult runMatchSimulation(const SimConfig& config) {
    // The result is copied out before the temporary simulation is destroyed.
    return MatchSimulation(config).finish();
}

}  // namespace zt
