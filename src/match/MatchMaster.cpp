/*
 * Creates this member's fighters, announces them to the room and withdraws them again.
 * createPlayer and spawnBot each choose a template and pass it to spawnOwnFighter, which picks a
 * spawn point, builds the fighter through the virtual spawnCharacter, files it under its team and
 * then announces it. destroyCharacter undoes those steps and leaves a short record that
 * takeWithdrawn can claim later. The rule steps are empty or trivial here and wait for an
 * override, while the network callbacks only write info lines or a log entry.
 */
#include "match/MatchMaster.h"

#include <algorithm>
#include <cmath>

#include "match/Character.h"
#include "match/GameConstants.h"
#include "match/HudText.h"
#include "match/InputPause.h"
#include "match/MapInfo.h"
#include "match/MatchInterfaces.h"
#include "match/UtilityFun.h"
#include "match/VariousPrefabs.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/MathUtil.h"
#include "platform/core/World.h"
#include "platform/net/NetClient.h"

namespace zt {

namespace {

// Holds a handle, not a pointer, because the line may be destroyed during the wait, for example
// together with its table.
Routine removeAfter(Handle<GameObject> line, float seconds) {
    co_await waitSeconds(seconds);
    if (GameObject* object = line.get()) GameObject::destroy(object);
}

}  // namespace

net::NetClient& MatchMaster::client() {
    auto* netClient = Engine::current().subsystem<net::NetClient>();
    if (!netClient) {
        // A programmer error, not a run-time state: every game engine is made with its client.
        log::error("match: the engine has no network client; add one with addSubsystem<net::NetClient>()");
        std::abort();
    }
    return *netClient;
}

void MatchMaster::onCreate() {
    allCharacters.clear();
    instance = this;
    // The switch is a static and outlives the scene, so a pause left on by an earlier match would
    // otherwise freeze the new player.
    InputPause::paused = false;
}

void MatchMaster::onEnable() {
    client().addListener(*this);
}
void MatchMaster::onDisable() {
    // Looks the client up directly because client() aborts when there is none, and during shutdown
    // the engine or its client may already be gone.
    if (Engine::exists())
        if (auto* netClient = Engine::current().subsystem<net::NetClient>()) netClient->removeListener(*this);
}

void MatchMaster::characterDead(Character* /*character*/, Character* /*shooter*/) {}
void MatchMaster::addScore(Character* /*shooter*/) {}
void MatchMaster::killAnnounced(int /*team*/) {}
void MatchMaster::showKillerText(const std::string& /*killer*/, int /*killerTeam*/,
                                 const std::string& /*death*/, int /*deathTeam*/) {}
int MatchMaster::nextTeam() {
    return 0;
}
// Forwards to the virtual nextTeam and remembers nothing, so overriding nextTeam alone already
// changes the answer.
int MatchMaster::answerTeamRequest(int /*actor*/) {
    return nextTeam();
}
void MatchMaster::endMatch() {}

glm::quat MatchMaster::facingOrigin(glm::vec3 point) {
    const glm::vec3 level(-point.x, 0.0f, -point.z);
    // A point within about a millionth of a unit of the vertical axis through the origin has no
    // direction to face, so it gets the identity rotation.
    if (glm::dot(level, level) < 1e-12f) return glm::quat(1, 0, 0, 0);
    // The yaw is measured from +z toward +x, hence x before z. For the point (10, 3, 0) level is
    // (-10, 0, 0) and the yaw is -90 degrees; the height plays no part.
    const float yaw = glm::degrees(std::atan2(level.x, level.z));
    return quatFromEuler({0.0f, yaw, 0.0f});
}

std::vector<glm::vec3> MatchMaster::spawnPoints(int team) {
    const MapInfo* map = World::findObjectOfType<MapInfo>();
    return map ? map->spawnPositions(team) : std::vector<glm::vec3>{};
}

Character* MatchMaster::spawnOwnFighter(int team, int id, const std::string& nickname,
                                        const TemplateRef& prefab) {
    const std::vector<glm::vec3> points = spawnPoints(team);
    // A scene without a map and a team the map doesn't know both end here, before a random pick
    // from an empty list.
    if (points.empty()) {
        log::warn("match: the map has no spawn point for team {}", team);
        return nullptr;
    }
    const glm::vec3 point = UtilityFun::randomSpawn(points, 0.1f, 0.1f);
    Character* character = spawnCharacter(id, team, nickname, prefab, point, 0, 0);
    if (!character) return nullptr;
    // The index is not checked, so teamCharacters must already have an entry for this team before
    // a fighter is spawned. The announcement comes last, when team, nickname and id are all set.
    teamCharacters[team].push_back(character);
    if (auto* network = World::findObjectOfType<MatchEventSender>())
        network->spawnObjectOnNetwork(character->gameObject());
    return character;
}

Character* MatchMaster::createPlayer(int playerTeam) {
    VariousPrefabs* prefabs = VariousPrefabs::instance.get();
    if (!prefabs) {
        log::warn("match: no fighter templates (VariousPrefabs) in the game");
        return nullptr;
    }
    net::NetClient& netClient = client();
    Character* character =
        spawnOwnFighter(playerTeam, netClient.localActor(), netClient.nickname(), prefabs->playerPrefab);
    // A failed spawn returns before the overview camera is switched off, so the player is not left
    // without that view.
    if (!character) return nullptr;
    if (MapInfo* map = World::findObjectOfType<MapInfo>())
        if (GameObject* camera = map->mapCamera.get()) camera->setActive(false);
    return character;
}

Character* MatchMaster::spawnBot(int botTeam, int botId, const std::string& nickname) {
    VariousPrefabs* prefabs = VariousPrefabs::instance.get();
    if (!prefabs) {
        log::warn("match: no fighter templates (VariousPrefabs) in the game");
        return nullptr;
    }
    return spawnOwnFighter(botTeam, botId, nickname, prefabs->characterAIprefab);
}

// Only builds the fighter and sets its markers; adding it to teamCharacters and announcing it are
// left to the caller.
Character* MatchMaster::spawnCharacter(int id, int team, const std::string& nickname,
                                       const TemplateRef& characterPrefab, glm::vec3 pointToSpawn,
                                       int /*startKills*/, int /*startDeaths*/) {
    if (!characterPrefab) {
        log::warn("match: no template to spawn {} from", nickname);
        return nullptr;
    }
    GameObject* object = characterPrefab.instantiate(pointToSpawn, facingOrigin(pointToSpawn));
    Character* character = object->getComponent<Character>();
    if (!character) {
        log::warn("match: template {} has no Character", characterPrefab.name());
        GameObject::destroy(object);
        return nullptr;
    }
    character->team(team);
    character->nickname(nickname);
    object->name(nickname);
    character->id = id;

    // The local player is the one fighter of kind `player` in the scene.
    Character* localPlayer = nullptr;
    for (Character* c : World::findObjectsOfType<Character>())
        if (c != character && c->type == CharacterType::player) {
            localPlayer = c;
            break;
        }
    // Covers a fighter that arrives after the local player: with the player on team 0, a new
    // fighter of team 1 loses its marker and one of team 0 keeps it. If the player arrives last,
    // the loop below hides the markers of opponents already in the scene.
    if (localPlayer && team != localPlayer->team()) character->enableChecker(false);
    if (character->type == CharacterType::player)
        for (Character* c : World::findObjectsOfType<Character>())
            if (c != character && c->team() != team) c->enableChecker(false);
    return character;
}

void MatchMaster::destroyCharacter(Character* character) {
    if (!character) return;
    const Handle<Character> target(character);
    for (auto& team : teamCharacters)
        std::erase(team, target);
    // With 16 records kept, the 17th withdrawal drops the oldest. The record is copied now because
    // the fighter may be destroyed further down.
    if (_withdrawn.size() == kWithdrawnKept) _withdrawn.erase(_withdrawn.begin());
    _withdrawn.push_back({character->id, character->team(), character->nickname()});
    auto* network = World::findObjectOfType<MatchEventSender>();
    if (network) {
        // The other members are told while the object still exists, since the sender is given the
        // object itself.
        network->destroyObjectOnNetwork(character->gameObject());
        network->removeSpawnFromCache(character->id);
    }
    // Once the match has ended the fighter stays in the scene and on the scoreboard, though it has
    // already left teamCharacters.
    if (!isMatchEnded) {
        if (matchStats) matchStats->removeCharacter(character);
        GameObject::destroy(character->gameObject());
    }
}

std::optional<MatchMaster::WithdrawnFighter> MatchMaster::takeWithdrawn(int id) {
    // Searches from the newest record, so if an id was withdrawn twice the latest one is returned.
    const auto it = std::find_if(_withdrawn.rbegin(), _withdrawn.rend(),
                                 [id](const WithdrawnFighter& w) { return w.id == id; });
    if (it == _withdrawn.rend()) return std::nullopt;
    WithdrawnFighter found = *it;
    // A reverse iterator's base() lies one element further on, so the next one's base() is the
    // found element. With ids 5, 7, 5 and a search for 5, the last entry is erased and 5, 7
    // remain.
    _withdrawn.erase(std::next(it).base());
    return found;
}

Character* MatchMaster::findCharacterById(int id) const {
    for (Character* c : World::findObjectsOfType<Character>())
        if (c->id == id) return c;
    return nullptr;
}

void MatchMaster::leaveMatch() {
    Handle<MatchMaster> self(this);
    // The tween may finish after this master is gone, so the action captures a handle and does
    // nothing when it no longer resolves.
    auto leaveAction = [self] {
        if (MatchMaster* master = self.get()) master->leave();
    };
    VariousPrefabs* prefabs = VariousPrefabs::instance.get();
    GameObject* overlay = prefabs ? prefabs->changeSceneCanvas.get() : nullptr;
    Tweenable* tween = overlay ? overlay->getComponentInChildren<Tweenable>() : nullptr;
    if (tween)
        tween->startTween(leaveAction, false);
    else
        leaveAction();  // no overlay to close: leave at once
}

void MatchMaster::leave() {
    client().leaveRoom();
}

void MatchMaster::showInfoLine(const std::string& text) {
    GameObject* table = infoTable.get();
    if (!table || !joinTextPrefab) return;
    GameObject* line = joinTextPrefab.instantiate(table);
    setNthText(line, 0, text, GameConstants::neutralColor);
    startRoutine(removeAfter(line, GameConstants::infoTextDuration));
}

void MatchMaster::onMemberEntered(const net::NetMember& member) {
    showInfoLine(member.nickname + " has joined.");
}
void MatchMaster::onMemberLeft(const net::NetMember& member) {
    showInfoLine(member.nickname + " has left.");
}
void MatchMaster::onLeftRoom() {
    log::debug("RoomLeft");
}

}  // namespace zt
