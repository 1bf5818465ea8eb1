/*
 * Keeps one list of rows per team and changes a fighter's kill and death counts in them. Each
 * change finds the fighter's row by a scan over the teams, writes the count, and then has orderUI
 * re-sort the lists and copy the new order to the sibling indices of the on-screen elements. The
 * lists own the rows, while a row reaches its fighter and its element through handles that may
 * have gone null. A new row is not sorted in, so it stays last until the next count change.
 */
#include "match/MatchStats.h"

#include <algorithm>
#include <numeric>

#include "match/Character.h"
#include "match/PlayerStatUI.h"
#include "platform/core/Log.h"

namespace zt {

// A negative team count becomes 0, since the cast would otherwise turn it into a huge size. With
// no teams, addCharacter refuses every fighter with a warning.
MatchStats::MatchStats(int numOfTeam) : stats(static_cast<std::size_t>(std::max(numOfTeam, 0))) {}

void MatchStats::addCharacter(Character* character, int kills, int deaths, PlayerStatUI* ui) {
    if (!character) return;
    const int team = character->team();
    if (team < 0 || team >= static_cast<int>(stats.size())) {
        log::warn("match: no scoreboard column for team {} of {}", team, character->nickname());
        return;
    }
    stats[team].push_back(std::make_unique<PlayerStat>(character, kills, deaths, ui));
}

void MatchStats::removeCharacter(Character* character) {
    PlayerStat* row = findPlayerStat(character);
    if (!row) return;
    if (PlayerStatUI* element = row->ui.get()) GameObject::destroy(element->gameObject());
    log::debug("remove character");
    const Handle<Character> target(character);
    // Frees the PlayerStat that row points to, so row must not be used from here on.
    for (auto& team : stats)
        std::erase_if(team, [&](const auto& r) { return r->character == target; });
}

void MatchStats::addKill(Character* character) {
    // A fighter without a row changes nothing and triggers no re-sort; the three methods below
    // behave the same way.
    if (PlayerStat* row = findPlayerStat(character)) {
        row->kills(row->kills() + 1);
        orderUI();
    }
}

void MatchStats::updateKills(Character* character, int k) {
    if (PlayerStat* row = findPlayerStat(character)) {
        row->kills(k);
        orderUI();
    }
}

void MatchStats::addDeath(Character* character) {
    if (PlayerStat* row = findPlayerStat(character)) {
        row->deaths(row->deaths() + 1);
        orderUI();
    }
}

void MatchStats::updateDeaths(Character* character, int d) {
    if (PlayerStat* row = findPlayerStat(character)) {
        row->deaths(d);
        orderUI();
    }
}

PlayerStat* MatchStats::findPlayerStat(Character* character) const {
    if (!character) return nullptr;
    const Handle<Character> target(character);
    for (const auto& team : stats)
        for (const auto& row : team)
            if (row->character == target) return row.get();
    return nullptr;
}

PlayerStat* MatchStats::findPlayerStat(int characterID) const {
    for (const auto& team : stats)
        for (const auto& row : team)
            if (Character* c = row->character.get(); c && c->id == characterID) return row.get();
    return nullptr;
}

PlayerStat* MatchStats::findRowOf(int characterID) const {
    for (const auto& team : stats)
        for (const auto& row : team)
            if (row->characterId == characterID) return row.get();
    return nullptr;
}

std::vector<std::size_t> MatchStats::ascendingOrder(const std::vector<int>& kills) {
    std::vector<std::size_t> order(kills.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    auto compareExchange = [&](std::size_t a, std::size_t b) {
        // Swaps positions in order, while kills itself stays untouched. For kills {5, 2, 7} the
        // order 0, 1, 2 becomes 1, 0, 2.
        if (kills[order[a]] > kills[order[b]]) std::swap(order[a], order[b]);
    };
    switch (kills.size()) {
        case 0:
        case 1:
            break;
        case 2:
            compareExchange(0, 1);
            break;
        case 3:
            compareExchange(0, 1);
            compareExchange(0, 2);
            compareExchange(1, 2);
            break;
        default:
            for (std::size_t i = 1; i < order.size(); ++i) {
                const std::size_t moving = order[i];
                std::size_t j = i;
                // The strict comparison stops at an equal count, so ties keep their old order
                // here: {3, 1, 2, 1} gives 1, 3, 2, 0.
                while (j > 0 && kills[order[j - 1]] > kills[moving]) {
                    order[j] = order[j - 1];
                    --j;
                }
                order[j] = moving;
            }
            break;
    }
    return order;
}

void MatchStats::orderUI() {
    for (auto& team : stats) {
        std::vector<int> keys;
        keys.reserve(team.size());
        for (const auto& row : team)
            keys.push_back(row->kills());
        const std::vector<std::size_t> order = ascendingOrder(keys);
        std::vector<std::unique_ptr<PlayerStat>> sorted;
        sorted.reserve(team.size());
        // Reading the ascending order backwards puts most kills first: {2, 5, 5} sorts to 0, 1, 2
        // and is stored as 2, 1, 0. Each index occurs once, so no row is moved out twice.
        for (auto it = order.rbegin(); it != order.rend(); ++it)
            sorted.push_back(std::move(team[*it]));
        team = std::move(sorted);
    }
    for (auto& team : stats)
        for (std::size_t i = 0; i < team.size(); ++i)
            if (PlayerStatUI* element = team[i]->ui.get())
                element->gameObject()->siblingIndex(static_cast<int>(i));
}

}  // namespace zt
