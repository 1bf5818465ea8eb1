#pragma once
// The scoreboard of a match on this member: one row per fighter, grouped by team and kept sorted by
// kills (most first). Local to each member; the counts arrive through the match events.
#include <memory>
#include <vector>

#include "match/PlayerStat.h"

namespace zt {

class MatchStats {
  public:
    explicit MatchStats(int numOfTeam);

    /// The rows of each team (index = team number), in display order after the last re-sort.
    std::vector<std::vector<std::unique_ptr<PlayerStat>>> stats;

    /// A new row at the bottom of the character's team; no re-sort.
    void addCharacter(Character* character, int kills, int deaths, PlayerStatUI* ui);
    /// Destroys the row's element and drops the row (logs "remove character"). Nothing for a character
    /// without a row.
    void removeCharacter(Character* character);
    void addKill(Character* character);
    void updateKills(Character* character, int k);
    void addDeath(Character* character);
    void updateDeaths(Character* character, int d);
    /// The first row, teams in order, whose fighter is `character`; null if none.
    PlayerStat* findPlayerStat(Character* character) const;
    /// The first row, in the same order, whose fighter (still present) has this id; null if none.
    PlayerStat* findPlayerStat(int characterID) const;
    /// The first row, in the same order, kept for this fighter id, whether the fighter is present or gone.
    PlayerStat* findRowOf(int characterID) const;
    /// Re-sorts every team by kills, most first, and puts the elements in that order on screen.
    /// Rows with equal kills swap places on every re-sort (the sort is ascending and then reversed).
    void orderUI();

    /// The ascending sort behind orderUI, on kill counts: compare-exchanges for 2 and 3 rows, insertion
    /// sort from 4 on; a pair is exchanged only when the first has strictly more kills. Returns the
    /// permutation (new position → old index). Exposed for the scoreboard's tests.
    static std::vector<std::size_t> ascendingOrder(const std::vector<int>& kills);
};

}  // namespace zt
