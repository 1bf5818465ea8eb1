#pragma once
// Who each scoreboard row counts for, written down while its fighter exists. The rows and their counts
// outlive the fighters (the master destroys its bots when the match ends), so a report of the final
// scoreboard reads the names and teams noted here and the counts from the rows.
#include "match/MatchStats.h"

#include <functional>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace zt {

class Character;
class PlayerStat;

/// One row of a final scoreboard as a report gives it.
struct FighterScore {
    int id = 0;
    std::string nickname;
    int team = 0;
    int kills = 0;
    int deaths = 0;
    std::string type;  ///< what the reporter calls the fighter's kind ("player", "humanAI", ...)
};

/// One row of a match's outcome in the reports' JSON: {"id", "nickname", "team", "kills", "deaths",
/// "type"}, in that order.
void to_json(nlohmann::ordered_json& j, const FighterScore& f);

class ScoreboardRoster {
  public:
    using TypeName = std::function<std::string(const Character&)>;
    explicit ScoreboardRoster(TypeName typeName) : _typeName(std::move(typeName)) {}

    /// Notes the fighter of every row that still has one; call it every frame of the match.
    void observe(const MatchStats& stats);
    /// Every row that was observed with its fighter, with the row's counts: by team, then by id from
    /// the highest.
    std::vector<FighterScore> fighters(const MatchStats& stats) const;

  private:
    TypeName _typeName;
    std::map<const PlayerStat*, FighterScore> _known;
};

}  // namespace zt
