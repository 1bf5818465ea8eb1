// The roster work of the match component: the master client keeps both teams at five by spawning bots
// and removing the oldest bot of a team that a joining human pushed over five, picks each joiner's team,
// and every member drops the fighters of a member who leaves.
#include <algorithm>

#include "match/Character.h"
#include "match/GameConstants.h"
#include "match/NetworkView.h"
#include "match/OnlineDeathmatchManager.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/net/NetClient.h"

namespace zt {

bool OnlineDeathmatchManager::botPresent(const std::string& botName) const {
    for (const auto& team : bots)
        for (const Handle<Character>& bot : team)
            if (const Character* c = bot.get(); c && c->nickname() == botName) return true;
    return false;
}

int OnlineDeathmatchManager::nextIdAvailable(int from) const {
    for (int id = from; id >= 0; --id)
        if (!findCharacterById(id)) return id;
    return -1;
}

void OnlineDeathmatchManager::fillWithBot() {
    for (int t = 0; t < numOfTeams; ++t) {
        while (static_cast<int>(teamCharacters[t].size()) < playersPerTeam) {
            const std::string* name = nullptr;
            for (const std::string& candidate : GameConstants::casualNames)
                if (!botPresent(candidate)) {
                    name = &candidate;
                    break;
                }
            // More bots than names cannot happen with two teams of five; never wait for a name.
            if (!name) {
                log::warn("match: every bot name is taken; team {} stays at {}", t, teamCharacters[t].size());
                break;
            }
            const int id = nextIdAvailable(1000);
            if (id < 0) {
                log::warn("match: no free bot id; team {} stays at {}", t, teamCharacters[t].size());
                break;
            }
            Character* bot = spawnBot(t, id, *name);
            if (!bot) break;  // no spawn points or templates: already logged
            bots[t].push_back(bot);
        }
    }
}

int OnlineDeathmatchManager::nextTeam() {
    int team = 0;
    for (int t = 1; t < numOfTeams; ++t)
        if (bots[t].size() > bots[team].size()) team = t;
    return team;
}

Routine OnlineDeathmatchManager::checkNumOfPlayer() {
    co_await waitSeconds(checkNumOfPlayersInterval);
    for (int t = 0; t < numOfTeams; ++t) {
        if (static_cast<int>(teamCharacters[t].size()) <= playersPerTeam) continue;
        if (bots[t].empty()) {
            net::NetClient& netClient = client();
            const auto& members = netClient.members();
            if (!members.empty()) netClient.disconnectMember(members.back().actorNumber);
            continue;
        }
        const Handle<Character> oldest = bots[t].front();
        std::erase(teamCharacters[t], oldest);
        bots[t].erase(bots[t].begin());
        destroyCharacter(oldest.get());
    }
}

void OnlineDeathmatchManager::onMemberLeft(const net::NetMember& member) {
    std::vector<Handle<Character>> leaving;
    for (NetworkView* view : World::findObjectsOfType<NetworkView>())
        if (view->viewId() != 0 && view->ownerActor() == member.actorNumber)
            if (auto* c = view->getComponent<Character>()) leaving.emplace_back(c);
    for (auto& team : teamCharacters) {
        for (const Handle<Character>& fighter : leaving) {
            if (std::find(team.begin(), team.end(), fighter) == team.end()) continue;
            // After the end the scoreboard is the final standings: a member who goes back to the lobby
            // keeps its rows there.
            if (matchStats && !isMatchEnded) matchStats->removeCharacter(fighter.get());
            std::erase(team, fighter);
        }
    }
    // After the end nobody plays on: no bots come for the departed.
    if (client().isMasterClient() && !isMatchEnded) fillWithBot();
    MatchMaster::onMemberLeft(member);
}

}  // namespace zt
