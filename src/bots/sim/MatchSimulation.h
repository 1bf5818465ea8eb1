#pragma once
// A whole offline match run headless as fast as the machine allows: the real arena, rules, weapons and
// bots on the game's fixed frame time (1/30 s) and physics step (0.02 s). Until the local player exists
// the roster is the simulation's own: five bots a side, the tenth one with a generated name since the
// name table holds nine. The same map and seed give the same match.
#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bots/AIActions.h"

namespace zt {

struct SimConfig {
    int map = 1;
    uint64_t seed = 1;
    /// Perception queried exactly as written (full sorted lists, twice when something is seen) instead
    /// of the equivalent fast queries; for comparing the two.
    bool literalPerception = false;
    /// A match still running after this much game time is stopped and reported as not ended.
    double maxSeconds = 900.0;
    /// Seconds without progress after which a walking bot counts as stuck.
    double stuckSeconds = 4.0;
};

struct SimFighter {
    int id = 0;
    std::string nickname;
    int team = 0;
    int kills = 0;
    int deaths = 0;
    std::string type;
};

/// A walking bot that made no progress for a while.
struct SimStuck {
    std::string nickname;
    double time = 0;  ///< match seconds when it was noticed
    std::string state;
    std::array<float, 3> position{};
    std::array<float, 3> destination{};
    float remaining = 0;
};

struct SimResult {
    int map = 0;
    uint64_t seed = 0;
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
    PerceptionStats perception;
    uint64_t physicsSteps = 0;
    std::vector<SimStuck> stuck;
    /// Set when the match could not be set up (bad content): nothing else is meaningful then.
    std::string error;

    /// The sim's JSON object: map, seed, end, seconds, score, winner, winnerText, fighters, shots, hits,
    /// headshots, frames, wallSeconds.
    nlohmann::ordered_json toJson() const;
};

SimResult runMatchSimulation(const SimConfig& config);

/// The name the simulation gives a bot when every name of the table is taken: the first of
/// "<table name> 2", "<table name> 3", ... that no bot of the match has.
std::string generatedBotName(const std::vector<std::string>& taken);

}  // namespace zt
