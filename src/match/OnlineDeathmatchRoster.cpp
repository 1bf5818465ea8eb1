// The roster work of the match component: the master client keeps both teams at five by spawning bots
// and removing the oldest bot of a team that a joining human pushed over five, picks each joiner's team
// (spreading a burst of joiners over both teams), and every member drops the fighters of a member who
// leaves.
#include <algorithm>

#include "match/Character.h"
#include "match/GameConstants.h"
#include "match/NetworkView.h"
#include "match/OnlineDeathmatchManager.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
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

void OnlineDeathmatchManager::dropKeptPromises() {
    const double now = Time::current().time();
    net::NetClient& netClient = client();
    std::erase_if(_promisedTeams, [&](const auto& entry) {
        const auto& [actor, promise] = entry;
        return findCharacterById(actor) != nullptr || netClient.member(actor) == nullptr ||
               now > promise.until;
    });
}

int OnlineDeathmatchManager::promisedTo(int team) const {
    return static_cast<int>(std::count_if(
        _promisedTeams.begin(), _promisedTeams.end(),
        [&](const auto& entry) { return entry.second.team == team && !findCharacterById(entry.first); }));
}

int OnlineDeathmatchManager::humansOn(int team) const {
    const auto& mine = bots[static_cast<std::size_t>(team)];
    const auto isBot = [&](const Handle<Character>& c) {
        return std::find(mine.begin(), mine.end(), c) != mine.end();
    };
    const auto& fighters = teamCharacters[static_cast<std::size_t>(team)];
    const auto humans = std::count_if(fighters.begin(), fighters.end(),
                                      [&](const Handle<Character>& c) { return c && !isBot(c); });
    return static_cast<int>(humans) + promisedTo(team);
}

int OnlineDeathmatchManager::nextTeam() {
    // A bot of a team that is already over five is on its way out and no longer makes room: counting it
    // would send a burst of joiners all to the team with the most bots, and the last of them would be
    // disconnected while the other team still had bots to give up.
    const auto roomFor = [this](int t) {
        const auto index = static_cast<std::size_t>(t);
        const int fighters = static_cast<int>(teamCharacters[index].size()) + promisedTo(t);
        return static_cast<int>(bots[index].size()) - std::max(0, fighters - playersPerTeam);
    };
    int team = 0;
    for (int t = 1; t < numOfTeams; ++t)
        if (roomFor(t) > roomFor(team)) team = t;
    return team;
}

int OnlineDeathmatchManager::hostTeam() const {
    const net::NetRoom* room = client().room();
    if (!room || room->hostActor == 0) return -1;
    for (int t = 0; t < numOfTeams; ++t)
        for (const Handle<Character>& c : teamCharacters[static_cast<std::size_t>(t)])
            if (c && c->id == room->hostActor) return t;
    auto promised = _promisedTeams.find(room->hostActor);
    return promised == _promisedTeams.end() ? -1 : promised->second.team;
}

int OnlineDeathmatchManager::answerTeamRequest(int actor) {
    dropKeptPromises();
    _promisedTeams.erase(actor);  // a second request replaces the first answer
    int team = nextTeam();
    // In a private room everyone came by its host's code: friends play on the host's team while it has
    // room for another human (its bots make way), and on the other team once it has none.
    const int host = hostTeam();
    const net::NetRoom* room = client().room();
    if (host >= 0 && room && actor != room->hostActor && humansOn(host) < playersPerTeam) team = host;
    _promisedTeams[actor] = PromisedTeam{team, Time::current().time() + promiseSeconds};
    return team;
}

Routine OnlineDeathmatchManager::checkNumOfPlayer() {
    co_await waitSeconds(checkNumOfPlayersInterval);
    for (int t = 0; t < numOfTeams; ++t) {
        if (static_cast<int>(teamCharacters[t].size()) <= playersPerTeam) continue;
        if (!bots[t].empty()) {
            const Handle<Character> oldest = bots[t].front();
            std::erase(teamCharacters[t], oldest);
            bots[t].erase(bots[t].begin());
            destroyCharacter(oldest.get());
            continue;
        }
        // A member goes only when no team has a place a bot could give up for it.
        dropKeptPromises();
        bool everyTeamFull = true;
        for (int other = 0; other < numOfTeams; ++other)
            everyTeamFull = everyTeamFull && humansOn(other) >= playersPerTeam;
        if (!everyTeamFull) {
            log::info("match: team {} holds {} fighters and no bot of this member's; nobody is disconnected",
                      t, teamCharacters[t].size());
            continue;
        }
        net::NetClient& netClient = client();
        const auto& members = netClient.members();
        if (!members.empty()) netClient.disconnectMember(members.back().actorNumber);
    }
}

void OnlineDeathmatchManager::onMemberLeft(const net::NetMember& member) {
    _promisedTeams.erase(member.actorNumber);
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
