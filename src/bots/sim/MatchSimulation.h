#pragma once
// A whole offline match run headless as fast as the machine allows: the real arena, rules, weapons and
// bots on the game's fixed frame time (1/30 s) and physics step (0.02 s). With a player template the
// master's own player fights on Blue (driven by whatever the caller puts into the scene) and bots fill
// the other nine places; without one the roster is the simulation's own: five bots a side, the tenth
// with a generated name since the name table holds nine. The same map and seed give the same match.
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bots/AIActions.h"
#include "match/BotSkill.h"
#include "match/ScoreboardRoster.h"
#include "platform/core/Object.h"
#include "platform/core/Templates.h"

namespace zt {

class Scene;

struct SimConfig {
    int map = 1;
    uint64_t seed = 1;
    /// The bots' level, written into the match's room as the master does.
    BotSkill skill = BotSkill::normal;
    /// Every perception check builds the full sorted list of the enemies in sight (twice when it finds
    /// one) instead of the queries that stop at the first or nearest; the same choices with more rays,
    /// for comparing the two.
    bool exhaustivePerception = false;
    /// A match still running after this much game time is stopped and reported as not ended.
    double maxSeconds = 900.0;
    /// Seconds without progress after which a walking bot counts as stuck.
    double stuckSeconds = 4.0;
    /// Bot tuning file; empty: content/tuning/bot.json.
    std::string tuningFile;
    /// The local player's template; unset: both teams are bots only.
    TemplateRef playerPrefab;
    /// Run at the end of the map scene's build (the player's controls and whatever drives them).
    std::function<void(Scene&)> extraMapContent;
};

using SimFighter = FighterScore;

/// A walking bot that made no progress for a while.
struct SimStuck {
    std::string nickname;
    double time = 0;  ///< match seconds when it was noticed
    std::string state;
    std::array<float, 3> position{};
    std::array<float, 3> destination{};
    float remaining = 0;
    /// Seconds from the last progress until it moved on, died or stopped wanting to walk (0: still stuck
    /// at the end of the match).
    double lasted = 0;
};

struct SimResult {
    int map = 0;
    uint64_t seed = 0;
    BotSkill skill = BotSkill::normal;
    bool ended = false;
    std::string end;     ///< "kills" or "clock"
    double seconds = 0;  ///< match seconds played
    std::array<int, 2> score{};
    int winner = 0;
    std::string winnerText;
    std::vector<SimFighter> fighters;  ///< by team, then id
    uint64_t shots = 0;
    uint64_t hits = 0;
    uint64_t headshots = 0;
    uint64_t frames = 0;
    double wallSeconds = 0;
    /// Of wallSeconds, the part spent setting the match up (templates, catalogue, arena, navigation mesh).
    double setupSeconds = 0;
    PerceptionStats perception;
    uint64_t physicsSteps = 0;
    std::vector<SimStuck> stuck;
    /// Seconds living bots spent in WanderWP, LookAround, Attack and Chase, summed over the bots.
    std::array<double, 4> stateSeconds{};
    /// Set when the match could not be set up (bad content): nothing else is meaningful then.
    std::string error;

    /// The sim's JSON object: map, seed, skill, end, seconds, score, winner, winnerText, fighters, shots,
    /// hits, headshots, frames, wallSeconds.
    nlohmann::ordered_json toJson() const;
};

class Engine;
class OnlineDeathmatchManager;
class AIHuman;
class StuckWatch;

/// One simulated match, frame by frame (the benchmark looks inside it between frames).
class MatchSimulation {
  public:
    /// Builds the engine, the global templates and the map scene.
    explicit MatchSimulation(const SimConfig& config);
    ~MatchSimulation();
    MatchSimulation(const MatchSimulation&) = delete;
    MatchSimulation& operator=(const MatchSimulation&) = delete;

    /// Empty when the match is set up; otherwise why it could not be.
    const std::string& error() const { return _result.error; }
    /// Runs one frame. False (and nothing run) once the match has ended or the time limit has passed.
    bool step();
    /// Runs the match to its end and reports it.
    SimResult finish();

    Engine& engine() { return *_engine; }
    OnlineDeathmatchManager* match() const;
    /// The bots of the match that still exist.
    std::vector<AIHuman*> bots() const;

  private:
    SimConfig _config;
    SimResult _result;
    std::unique_ptr<Engine> _engine;
    ScoreboardRoster _rows;
    std::unique_ptr<StuckWatch> _stuck;
    bool _toppedUp = false;
    Handle<OnlineDeathmatchManager> _match;
    std::chrono::steady_clock::time_point _wallStart;
};

/// A whole match: MatchSimulation(config).finish().
SimResult runMatchSimulation(const SimConfig& config);

/// The name the simulation gives a bot when every name of the table is taken: the first of
/// "<table name> 2", "<table name> 3", ... that no bot of the match has.
std::string generatedBotName(const std::vector<std::string>& taken);

}  // namespace zt
