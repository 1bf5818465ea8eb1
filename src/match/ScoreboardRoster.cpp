/*
 * Keeps each fighter's last seen identity in a map keyed by its row's address, then joins it with
 * the counts of the rows present when a report is built.
 */
#include "match/ScoreboardRoster.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "match/Character.h"
#include "match/PlayerStat.h"

namespace zt {

void to_json(nlohmann::ordered_json& j, const FighterScore& f) {
    j = {{"id", f.id},       {"nickname", f.nickname}, {"team", f.team},
         {"kills", f.kills}, {"deaths", f.deaths},     {"type", f.type}};
}

// A row whose fighter is gone is skipped, so its last entry stays; the zero counts are
// placeholders that fighters() overwrites.
void ScoreboardRoster::observe(const MatchStats& stats) {
    for (const auto& team : stats.stats)
        for (const auto& row : team)
            if (const Character* c = row->character.get())
                _known[row.get()] = FighterScore{c->id, c->nickname(), c->team(), 0, 0, _typeName(*c)};
}

std::vector<FighterScore> ScoreboardRoster::fighters(const MatchStats& stats) const {
    std::vector<FighterScore> out;
    for (const auto& team : stats.stats)
        for (const auto& row : team) {
            auto it = _known.find(row.get());
            // A row never observed with a live fighter has no name or team to report.
            if (it == _known.end()) continue;
            FighterScore f = it->second;
            f.kills = row->kills();
            f.deaths = row->deaths();
            out.push_back(f);
        }
    // Within a team, ids 3, 1000 and 999 come out as 1000, 999, 3.
    std::sort(out.begin(), out.end(), [](const FighterScore& a, const FighterScore& b) {
        return a.team != b.team ? a.team < b.team : a.id > b.id;
    });
    return out;
}

}  // namespace zt
