#include "bots/sim/MatchSimulation.h"

#include <algorithm>
#include <chrono>
#include <map>

#include "bots/AIHuman.h"
#include "bots/BotTemplate.h"
#include "bots/sim/StuckWatch.h"
#include "match/ArenaScene.h"
#include "match/GameConstants.h"
#include "match/MapInfo.h"
#include "match/MatchScene.h"
#include "match/OnlineDeathmatchManager.h"
#include "match/VariousPrefabs.h"
#include "network/NetworkMatchInterface.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/net/NetClient.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/ui/Text.h"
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
    return "unknown";
}

/// Who each scoreboard row counts for, kept while the fighters exist (the match destroys its bots when
/// it ends; the rows and their counts stay).
class RowNames {
  public:
    void refresh(const MatchStats& stats) {
        for (const auto& team : stats.stats)
            for (const auto& row : team)
                if (Character* c = row->character.get())
                    _known[row.get()] = {c->id, c->nickname(), c->team(), 0, 0, typeName(c->type)};
    }
    std::vector<SimFighter> fighters(const MatchStats& stats) const {
        std::vector<SimFighter> out;
        for (const auto& team : stats.stats)
            for (const auto& row : team) {
                auto it = _known.find(row.get());
                if (it == _known.end()) continue;
                SimFighter f = it->second;
                f.kills = row->kills();
                f.deaths = row->deaths();
                out.push_back(f);
            }
        std::sort(out.begin(), out.end(), [](const SimFighter& a, const SimFighter& b) {
            return a.team != b.team ? a.team < b.team : a.id > b.id;
        });
        return out;
    }

  private:
    std::map<const PlayerStat*, SimFighter> _known;
};

/// The roster adapter: the match fills each team from the nine table names; a team still short gets
/// bots with generated names, so the fill never waits for a name that cannot become free.
void topUpRoster(OnlineDeathmatchManager& match) {
    for (int t = 0; t < match.numOfTeams; ++t) {
        while (static_cast<int>(match.teamCharacters[t].size()) < OnlineDeathmatchManager::playersPerTeam) {
            std::vector<std::string> taken;
            for (const auto& list : match.bots)
                for (const Handle<Character>& b : list)
                    if (Character* c = b.get()) taken.push_back(c->nickname());
            const int id = match.nextIdAvailable(1000);
            if (id < 0) return;
            Character* bot = match.spawnBot(t, id, generatedBotName(taken));
            if (!bot) return;
            match.bots[t].push_back(bot);
        }
    }
}

void buildSimScene(Scene& scene, int map) {
    MatchSceneSetup setup;
    setup.arena = [map](Scene& s) {
        std::string error;
        if (!buildArenaScene(map, s, &error)) log::error("sim: {}", error);
    };
    setup.afterMatch.push_back([](Scene&) {
        GameObject::create("Match Events")->addComponent<NetworkMatchInterface>();
        GameObject::create("Weapon Hits")->addComponent<WeaponHitManager>();
    });
    buildMatchScene(scene, setup);
}

}  // namespace

std::string generatedBotName(const std::vector<std::string>& taken) {
    for (int n = 2;; ++n)
        for (const std::string& base : GameConstants::casualNames) {
            std::string candidate = base + " " + std::to_string(n);
            if (std::find(taken.begin(), taken.end(), candidate) == taken.end()) return candidate;
        }
}

nlohmann::ordered_json SimResult::toJson() const {
    nlohmann::ordered_json j;
    j["map"] = map;
    j["seed"] = seed;
    j["end"] = end;
    j["seconds"] = seconds;
    j["score"] = {score[0], score[1]};
    j["winner"] = winner;
    j["winnerText"] = winnerText;
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const SimFighter& f : fighters) {
        nlohmann::ordered_json o;
        o["id"] = f.id;
        o["nickname"] = f.nickname;
        o["team"] = f.team;
        o["kills"] = f.kills;
        o["deaths"] = f.deaths;
        o["type"] = f.type;
        list.push_back(std::move(o));
    }
    j["fighters"] = std::move(list);
    j["shots"] = shots;
    j["hits"] = hits;
    j["headshots"] = headshots;
    j["frames"] = frames;
    j["wallSeconds"] = wallSeconds;
    return j;
}

SimResult runMatchSimulation(const SimConfig& config) {
    const auto wallStart = std::chrono::steady_clock::now();
    SimResult result;
    result.map = config.map;
    result.seed = config.seed;

    AIActions::literalPerception = config.literalPerception;
    AIActions::countShots = true;
    AIActions::stats() = {};
    AIActions::combatStats() = {};

    Engine engine({.headless = true,
                   .frameTime = 1.0 / 30.0,
                   .fixedDeltaTime = 0.02f,
                   .seed = config.seed,
                   .memoryPrefs = true});
    // The service clock runs on game time (milliseconds), so nothing in the match reads the wall clock.
    auto& client = engine.addSubsystem<net::NetClient>(
        nullptr, [] { return Time::current().realtimeSinceStartup() * 1000.0; });
    client.nickname("Sim");
    auto& physics = engine.addSubsystem<PhysicsWorld>();
    engine.addSubsystem<AnimationSystem>();
    engine.addSubsystem<AudioSystem>(AudioSystem::Output::null);

    {
        ConstructionScope scope;
        GameObject* holder = GameObject::create("Global");
        auto* prefabs = holder->addComponent<VariousPrefabs>();
        prefabs->characterAIprefab = defineBotTemplate();
        // No playerPrefab: the simulation's roster is bots only.
    }
    if (!loadWeaponsPrefabs()) {
        result.error = "the weapon catalogue could not be loaded";
        return result;
    }
    engine.world().registerScene(config.map, "sim",
                                 [map = config.map](Scene& scene) { buildSimScene(scene, map); });
    engine.world().loadSceneNow(config.map);
    auto* match = World::findObjectOfType<OnlineDeathmatchManager>();
    if (!match || !World::findObjectOfType<MapInfo>()) {
        result.error = "map " + std::to_string(config.map) + " could not be built";
        return result;
    }

    RowNames names;
    StuckWatch stuck(config.stuckSeconds);
    bool toppedUp = false;
    const double limit = config.maxSeconds;
    while (!match->isMatchEnded && engine.time().time() < limit) {
        engine.step();
        if (!toppedUp) {
            topUpRoster(*match);
            toppedUp = true;
        }
        if (match->matchStats) names.refresh(*match->matchStats);
        stuck.observe(*match, engine.time().time());
    }
    result.ended = match->isMatchEnded;
    // Let the last frame's kill announcements reach the scoreboard.
    for (int i = 0; i < 3; ++i)
        engine.step();

    const std::vector<int32_t> score = match->knownScore();
    for (std::size_t t = 0; t < 2 && t < score.size(); ++t)
        result.score[t] = score[t];
    result.winner = OnlineDeathmatchManager::winnerOf(score);
    result.end = std::any_of(score.begin(), score.end(),
                             [](int32_t s) { return s >= OnlineDeathmatchManager::killsTarget; })
                     ? "kills"
                     : "clock";
    result.seconds = OnlineDeathmatchManager::matchDuration - match->timer;
    if (GameObject* message = match->teamWonMessage.get())
        if (auto* text = message->getComponentInChildren<ui::Text>(true)) result.winnerText = text->text();
    if (match->matchStats) result.fighters = names.fighters(*match->matchStats);
    const CombatStats& combat = AIActions::combatStats();
    result.shots = combat.shots;
    result.hits = combat.hits;
    result.headshots = combat.headshots;
    result.perception = AIActions::stats();
    result.physicsSteps = physics.stepCount();
    result.frames = engine.time().frameCount();
    result.stuck = stuck.events();
    AIActions::countShots = false;
    AIActions::literalPerception = false;
    result.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    return result;
}

}  // namespace zt
