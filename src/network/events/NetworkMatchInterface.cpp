/*
 * Raises the match's events into the room and applies those that arrive to the match master, the
 * scoreboard and the scene. Sending methods encode a record and choose who receives it and whether
 * the room keeps it; onEvent picks the handler, which checks layout and sender before it changes
 * anything. Two exchanges span both halves: a team request is answered by setTeam and ends in
 * createPlayer at the asker, and a spawn makes a copy whose counts are then fetched through askKD,
 * setKD and onSetKD. A fighter's spawn must be handled before its weapon, kill or withdrawal,
 * since those look the fighter up.
 */
#include "network/events/NetworkMatchInterface.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "match/Character.h"
#include "match/HealthManager.h"
#include "match/MatchMaster.h"
#include "match/NetworkView.h"
#include "match/VariousPrefabs.h"
#include "network/bodies/ThirdPersonManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/net/NetClient.h"
#include "weapons/WeaponsManager.h"
#include "weapons/WeaponsPrefabs.h"

namespace zt {

using net::EventCaching;
using net::Receivers;

namespace {

// Without a caching argument the room does not keep the event, so members who join later never see
// it; the spawn and weapon announcements ask for addToRoomCache instead.
net::RaiseEventOptions options(Receivers receivers, EventCaching caching = EventCaching::doNotCache) {
    return net::RaiseEventOptions{receivers, caching};
}

// Both bounds are needed: numOfTeams says which teams play, while the size of teamCharacters
// guards the indexing onSpawn does with the team number that came off the wire.
bool validTeam(const MatchMaster& master, int team) {
    return team >= 0 && team < master.numOfTeams && team < static_cast<int>(master.teamCharacters.size());
}

// Lets a handler leave with one test: a refused content is logged with its code and sender, and
// the result is false. Call it before reading the record, which exists only when this returns
// true.
template <typename T>
bool decoded(const Result<T>& d, const net::NetEvent& event) {
    if (d) return true;
    log::warn("match events: event {} from actor {} ignored: {}", event.code, event.senderActor, d.error());
    return false;
}

}  // namespace

// Gives the engine's network client as a reference, so callers need no null test. An engine
// without one is a setup mistake, and the program stops here with a message.
net::NetClient& NetworkMatchInterface::client() {
    auto* netClient = Engine::current().subsystem<net::NetClient>();
    if (!netClient) {
        log::error(
            "match events: the engine has no network client; add one with addSubsystem<net::NetClient>()");
        std::abort();
    }
    return *netClient;
}

int32_t NetworkMatchInterface::ownerOf(const Character& character) {
    const NetworkView* view = character.getComponent<NetworkView>();
    if (!view || view->viewId() == 0) return client().localActor();
    return view->ownerActor();
}

// ---- Life cycle ------------------------------------------------------------------------------------

void NetworkMatchInterface::onCreate() {
    VariousPrefabs* prefabs = VariousPrefabs::instance.get();
    if (!prefabs) return;
    // Each event stays at the front while it is handled and is popped afterwards, so the queue
    // drains in arrival order: a spawn is replayed before the weapon event that needs its copy. An
    // event that onEvent ignores is popped as well.
    while (!prefabs->outOfGameCache.empty()) {
        // This is a copy because the handler may change the queue, which would leave a reference
        // to its front dangling.
        const net::NetEvent event = prefabs->outOfGameCache.front();
        onEvent(event);
        // The handler may have run anything; the holder lives across scenes, but look again.
        prefabs = VariousPrefabs::instance.get();
        // The queue is tested again because pop_front on an empty one is undefined.
        if (!prefabs || prefabs->outOfGameCache.empty()) break;
        prefabs->outOfGameCache.pop_front();
    }
}

void NetworkMatchInterface::onEnable() {
    client().addListener(*this);
}

void NetworkMatchInterface::onDisable() {
    // Looks the client up itself instead of calling client(), which aborts when there is none: at
    // shutdown the engine or its client may already be gone, and then there is nothing to
    // unregister from.
    if (Engine::exists())
        if (auto* netClient = Engine::current().subsystem<net::NetClient>()) netClient->removeListener(*this);
}

// ---- Sending ---------------------------------------------------------------------------------------

void NetworkMatchInterface::spawnObjectOnNetwork(GameObject* objectToSpawn) {
    if (!objectToSpawn) return;
    auto* view = objectToSpawn->getComponent<NetworkView>();
    auto* character = objectToSpawn->getComponent<Character>();
    if (!view || !character) {
        log::warn("match events: {} has no networked view or no Character; not announced",
                  objectToSpawn->name());
        return;
    }
    net::NetClient& netClient = client();
    // The id must be allocated before the record is built, since the record carries it and every
    // copy is tied to its original by it. Without an id nothing is announced, and the object stays
    // local.
    if (!netClient.allocateViewId(view->view)) {
        log::warn("match events: no view id for {}; not announced", objectToSpawn->name());
        return;
    }
    const auto* health = objectToSpawn->getComponent<HealthManager>();
    // An object without a HealthManager is announced with a maximum health of 0. The values are in
    // the field order of Spawn, which this positional initialisation relies on.
    const matchevents::Spawn spawn{character->id,  objectToSpawn->position(),      character->team(),
                                   view->viewId(), health ? health->maxHealth : 0, character->nickname()};
    // Kept in the room so that later joiners make a copy too. The local object already exists,
    // hence others and not all.
    netClient.raiseEvent(spawnCode, matchevents::encode(spawn),
                         options(Receivers::others, EventCaching::addToRoomCache));
}

void NetworkMatchInterface::destroyObjectOnNetwork(GameObject* objToDestroy) {
    const auto* view = objToDestroy ? objToDestroy->getComponent<NetworkView>() : nullptr;
    if (!view) return;
    // The withdrawal itself is not kept, and it leaves the stored spawn in place: without
    // removeSpawnFromCache, a later joiner would still receive the announcement of the withdrawn
    // fighter.
    client().raiseEvent(destroyCode, matchevents::encode(matchevents::Destroy{view->viewId()}),
                        options(Receivers::others));
}

void NetworkMatchInterface::removeSpawnFromCache(int characterId) {
    // The stored event is picked by its content, the fighter's id, so the spawns of other fighters
    // stay in the cache.
    client().raiseEvent(0, matchevents::spawnFilter(characterId),
                        options(Receivers::others, EventCaching::removeFromRoomCache));
}

void NetworkMatchInterface::removeAllSpawnFromCache() {
    // With an empty content there is no fighter id to narrow the removal, which names the spawn
    // code alone. Stored weapon events are untouched; onInitializeWeapon drops those whose fighter
    // it cannot find.
    client().raiseEvent(spawnCode, net::Value(),
                        options(Receivers::others, EventCaching::removeFromRoomCache));
}

void NetworkMatchInterface::killInfo(int shooterID, int deathID) {
    // Unlike the other announcements this one goes to the sender as well: it too counts the kill
    // when the event comes back, in onKillerInfo, so one path updates every member's scoreboard.
    client().raiseEvent(killerInfoCode, matchevents::encode(matchevents::KillerInfo{shooterID, deathID}),
                        options(Receivers::all));
}

void NetworkMatchInterface::getTeamRequest() {
    client().raiseEvent(getTeamCode, matchevents::encodeNothing(), options(Receivers::masterClient));
}

void NetworkMatchInterface::setTeam(int id) {
    MatchMaster* master = World::findObjectOfType<MatchMaster>();
    if (!master) return;
    // The answer goes to all other members and names the one it is for; the rest drop it in
    // onEvent by comparing that number with their own.
    client().raiseEvent(setTeamCode,
                        matchevents::encode(matchevents::SetTeam{master->answerTeamRequest(id), id}),
                        options(Receivers::others));
}

void NetworkMatchInterface::askKD(int characterID) {
    client().raiseEvent(getKDCode, matchevents::encode(matchevents::GetKD{characterID}),
                        options(Receivers::masterClient));
}

void NetworkMatchInterface::setKD(int id, int askerId) {
    log::debug("set kd id:{}", id);
    MatchMaster* master = World::findObjectOfType<MatchMaster>();
    if (!master || !master->matchStats) return;
    const PlayerStat* row = master->matchStats->findPlayerStat(id);
    // Without a row there is no answer, and the asker's copy keeps the counts of 0 it was spawned
    // with.
    if (!row) return;
    // Sent to everyone else, like the team answer; onSetKD uses the asker's number to tell whether
    // the counts are meant for this member.
    client().raiseEvent(setKDCode,
                        matchevents::encode(matchevents::SetKD{askerId, id, row->kills(), row->deaths()}),
                        options(Receivers::others));
}

void NetworkMatchInterface::sendEndMatch() {
    client().raiseEvent(endMatchCode, matchevents::encodeNothing(), options(Receivers::others));
}

void NetworkMatchInterface::sendInitializeWeapon(int weaponIndex, int characterID) {
    // Kept like the spawn, so a later joiner gets both. It should be raised after the fighter's
    // spawn, because a receiver that does not know the fighter yet ignores the weapon and does not
    // try again.
    client().raiseEvent(initializeWeaponCode,
                        matchevents::encode(matchevents::InitializeWeapon{weaponIndex, characterID}),
                        options(Receivers::others, EventCaching::addToRoomCache));
}

// ---- Receiving -------------------------------------------------------------------------------------

bool NetworkMatchInterface::fromMaster(const net::NetEvent& event, const char* what) const {
    // While the room has no known master client, nobody passes this test and the message is
    // ignored.
    const net::NetMember* masterMember = client().masterClient();
    if (masterMember && masterMember->actorNumber == event.senderActor) return true;
    log::warn("match events: {} from actor {}, who is not the master client, ignored", what,
              event.senderActor);
    return false;
}

void NetworkMatchInterface::onEvent(const net::NetEvent& event) {
    // The match's codes run without gaps from 101 to 109, so two comparisons let other events on
    // the same client pass by. A new code outside that range would never reach the switch.
    if (event.code < spawnCode || event.code > initializeWeaponCode) return;
    MatchMaster* master = World::findObjectOfType<MatchMaster>();
    // Without a match master in the scene there is nothing to apply the event to, and it is
    // dropped, not stored for later.
    if (!master) return;
    net::NetClient& netClient = client();
    switch (event.code) {
        case spawnCode:
            onSpawn(event, *master);
            break;
        case getTeamCode:
            setTeam(event.senderActor);
            break;
        case setTeamCode: {
            const auto e = matchevents::decodeSetTeam(event.content);
            if (!decoded(e, event) || !fromMaster(event, "a team answer")) return;
            // The answer reaches members who did not ask, so this test comes before createPlayer;
            // without it one answer would create a player on each of them.
            if (e->actor != netClient.localActor()) return;
            if (!validTeam(*master, e->team)) {
                log::warn("match events: team answer names team {}, which does not exist", e->team);
                return;
            }
            master->createPlayer(e->team);
            break;
        }
        case killerInfoCode:
            onKillerInfo(event, *master);
            break;
        case getKDCode: {
            const auto e = matchevents::decodeGetKD(event.content);
            if (!decoded(e, event)) return;
            // The asker is taken from the event's sender, not from its content, so the answer goes
            // back to whoever really asked.
            setKD(e->characterId, event.senderActor);
            break;
        }
        case setKDCode:
            onSetKD(event, *master);
            break;
        case destroyCode:
            onDestroyEvent(event, *master);
            break;
        case endMatchCode:
            if (!fromMaster(event, "a match end")) return;
            master->endMatch();
            break;
        case initializeWeaponCode:
            onInitializeWeapon(event, *master);
            break;
        default:
            break;
    }
}

// Returns the first reason that applies, going from the sender to the fighter's id, then the view
// and the fighters already in the scene. It relies on onSpawn having checked that the team exists
// and that the view id lies in the sender's block.
const char* NetworkMatchInterface::refusedSpawn(const net::NetEvent& event, const matchevents::Spawn& spawn,
                                                const MatchMaster& master) {
    net::NetClient& netClient = client();
    const net::NetMember* masterMember = netClient.masterClient();
    const bool fromMaster = masterMember && masterMember->actorNumber == event.senderActor;
    // The room's cache, replayed from the lobby, still holds the spawns of a member who left while this
    // one loaded its map; its departure was heard already, so nothing would ever take such a copy away.
    if (!netClient.member(event.senderActor)) return "its sender has left the room";
    // A member's player carries its actor number; the master's bots count down from 1000, clear of the
    // other members' numbers.
    if (spawn.id != event.senderActor) {
        if (!fromMaster) return "a member announces only its own player";
        // Together with the member loop below: with members 1 and 2 in the room and 1 the master,
        // a bot may be 1000 or 999, but 2 is refused because that number belongs to a member's
        // player.
        if (spawn.id < 0 || spawn.id > 1000) return "not a bot id";
        for (const net::NetMember& m : netClient.members())
            if (m.actorNumber == spawn.id) return "the id of another member's player";
    }
    int sameTeam = 0;
    int anyTeam = 0;
    for (const NetworkView* view : World::findObjectsOfType<NetworkView>()) {
        // An object marked for destruction can still be found in the scene; counting it would
        // refuse a fighter that takes its place in the same frame.
        if (view->gameObject()->isDestroyPending()) continue;
        // Tested before the owner filter below, so a view with this id blocks the spawn whoever
        // owns it.
        if (view->viewId() == spawn.viewId) return "the view id is taken";
        const Character* c = view->getComponent<Character>();
        // From here on only the sender's networked fighters count. Views with id 0 are skipped
        // because they are not on the network.
        if (!c || view->viewId() == 0 || view->ownerActor() != event.senderActor) continue;
        ++anyTeam;
        if (c->team() == spawn.team) ++sameTeam;
    }
    for (const Character* c : World::findObjectsOfType<Character>())
        if (c->id == spawn.id && !c->gameObject()->isDestroyPending())
            return "a fighter with that id is alive";
    if (!fromMaster && anyTeam >= 1) return "a member runs one fighter";
    // The new fighter is not counted yet, hence >=: with a team size of 5, a master that already
    // runs five fighters on this team is refused a sixth, while its fifth passes.
    if (sameTeam >= master.teamSize()) return "the team is full of that member's fighters";
    return nullptr;
}

void NetworkMatchInterface::onSpawn(const net::NetEvent& event, MatchMaster& master) {
    const auto e = matchevents::decodeSpawn(event.content);
    if (!decoded(e, event)) return;
    // Must come before teamCharacters is indexed with this number at the end.
    if (!validTeam(master, e->team)) {
        log::warn("match events: spawn of {} on team {}, which does not exist, ignored", e->id, e->team);
        return;
    }
    if (!net::isValidViewId(e->viewId) || net::ownerOfViewId(e->viewId) != event.senderActor) {
        log::warn("match events: spawn from actor {} names view {}, which is not its own; ignored",
                  event.senderActor, e->viewId);
        return;
    }
    if (const char* why = refusedSpawn(event, e.value(), master)) {
        log::warn("match events: spawn of fighter {} (view {}) from actor {} refused: {}", e->id, e->viewId,
                  event.senderActor, why);
        return;
    }
    VariousPrefabs* prefabs = VariousPrefabs::instance.get();
    if (!prefabs) return;
    // The copy starts with 0 kills and 0 deaths because the announcement does not carry them;
    // askKD below fetches the real counts from the master client.
    Character* copy =
        master.spawnCharacter(e->id, e->team, e->nickname, prefabs->thirdPersonPrefab, e->position, 0, 0);
    if (!copy) return;
    askKD(e->id);
    if (auto* body = copy->getComponent<ThirdPersonManager>()) body->isInactive = true;
    // Ties the copy to its original. With the id still 0, ownerOf would name this member as the
    // owner, and the real owner's kill and weapon messages would be refused.
    if (auto* view = copy->getComponent<NetworkView>()) view->viewId(e->viewId);
    if (HealthManager* health = copy->healthManager.get()) health->maxHealth = e->maxHealth;
    // Listed under its team here; onDestroyEvent takes the handle out again.
    master.teamCharacters[e->team].push_back(copy);
}

bool NetworkMatchInterface::countOnRowsAfterTheEnd(const matchevents::KillerInfo& e,
                                                   const net::NetEvent& event, MatchMaster& master,
                                                   const std::vector<Character*>& characters) {
    // The master's bots leave the arena the moment its match ends, while its own announcements of their
    // last deaths are still on their way back through the service; every other member counts those on
    // its copies. So that every scoreboard ends alike, they count here on the rows the bots left.
    MatchStats* stats = master.matchStats.get();
    // Three conditions must hold: the match is over, there is a scoreboard, and this member sent
    // the announcement. Otherwise the result is false and onKillerInfo goes on to look for a
    // withdrawn fighter.
    if (!master.isMatchEnded || !stats || event.senderActor != client().localActor()) return false;
    PlayerStat* deadRow = stats->findRowOf(e.deathId);
    // A row still bound to a character is not one that a departed bot left behind, so it is not
    // counted here.
    if (!deadRow || deadRow->character) return false;
    // Written straight to the row, since there is no character left to hand to updateDeaths.
    deadRow->deaths(deadRow->deaths() + 1);
    const auto shooter = std::find_if(characters.begin(), characters.end(),
                                      [&](const Character* c) { return c->id == e.shooterId; });
    if (shooter != characters.end()) {
        // A shooter still in the scene is counted through the scoreboard; one that has left as
        // well is found by its id in the branch below.
        if (const PlayerStat* row = stats->findPlayerStat(*shooter))
            stats->updateKills(*shooter, row->kills() + 1);
    } else if (PlayerStat* row = stats->findRowOf(e.shooterId)) {
        row->kills(row->kills() + 1);
    }
    // The caller stops on true, so a death counted here shows no kill text and announces no
    // further team point.
    return true;
}

// Settles first who died: a fighter in the scene, which the sender must own; a bot's row after the
// end; or a fighter this member withdrew. Then it counts the kill and the death, shows the text
// and announces the point.
void NetworkMatchInterface::onKillerInfo(const net::NetEvent& event, MatchMaster& master) {
    const auto e = matchevents::decodeKillerInfo(event.content);
    if (!decoded(e, event)) return;
    const std::vector<Character*> characters = World::findObjectsOfType<Character>();
    const auto dead = std::find_if(characters.begin(), characters.end(),
                                   [&](const Character* c) { return c->id == e->deathId; });
    std::optional<MatchMaster::WithdrawnFighter> withdrawn;
    if (dead == characters.end()) {
        if (countOnRowsAfterTheEnd(e.value(), event, master, characters)) return;
        // This member's own announcement of a death, back after it withdrew the fighter (a bot that the
        // player-count check took in the frame it died): the others counted it on their copies.
        if (event.senderActor == client().localActor()) withdrawn = master.takeWithdrawn(e->deathId);
        // A kill of a fighter unknown here changes nothing, not even the shooter's count.
        if (!withdrawn) {
            log::warn("match events: kill of fighter {} from actor {} ignored: no such fighter here",
                      e->deathId, event.senderActor);
            return;
        }
    } else if (ownerOf(**dead) != event.senderActor) {
        log::warn("match events: kill of fighter {} from actor {}, who does not own it, ignored", e->deathId,
                  event.senderActor);
        return;
    }
    std::string killerName;
    int killerTeam = 0;
    bool killerFound = false;
    std::string deadName = withdrawn ? withdrawn->nickname : std::string();
    // Also decides the point when the shooter is gone: with two teams, a dead fighter of team 1
    // gives it to team 1 - 1 = 0. A negative shooter id gives no point in that case.
    int deadTeam = withdrawn ? withdrawn->team : 0;
    MatchStats* stats = master.matchStats.get();
    // One pass finds both fighters. A withdrawn fighter matches nothing here, so its name and team
    // stay as taken from the withdrawn record, and no death is added for it.
    for (Character* c : characters) {
        if (c->id == e->shooterId) {
            killerFound = true;
            killerName = c->nickname();
            killerTeam = c->team();
            if (stats)
                if (const PlayerStat* row = stats->findPlayerStat(c)) stats->updateKills(c, row->kills() + 1);
        }
        if (c->id == e->deathId) {
            deadName = c->nickname();
            deadTeam = c->team();
            if (stats)
                if (const PlayerStat* row = stats->findPlayerStat(c))
                    stats->updateDeaths(c, row->deaths() + 1);
        }
    }
    // A shooter that left the arena with the end of the match (a master's bot) still has its row: the
    // members whose copy of it was still there counted the kill, so it counts here too.
    if (!killerFound && master.isMatchEnded && stats)
        if (PlayerStat* row = stats->findRowOf(e->shooterId)) row->kills(row->kills() + 1);
    // A shooter that was not found is shown with an empty name and team 0; its team for the point
    // is worked out separately below.
    master.showKillerText(killerName, killerTeam, deadName, deadTeam);
    // The dead fighter's owner scored the point for the shooter's team. A shooter that is gone here (its
    // member just left) was on the other team: guns hurt only the other team.
    if (killerFound)
        master.killAnnounced(killerTeam);
    else if (e->shooterId >= 0 && master.numOfTeams == 2)
        master.killAnnounced(1 - deadTeam);
}

void NetworkMatchInterface::onSetKD(const net::NetEvent& event, MatchMaster& master) {
    const auto e = matchevents::decodeSetKD(event.content);
    if (!decoded(e, event) || !fromMaster(event, "a kill and death answer")) return;
    // Every other member hears the answer, but their counts are already running; the one that
    // asked, after making its copy, takes it.
    if (e->askerActor != client().localActor()) return;
    MatchStats* stats = master.matchStats.get();
    if (!stats) return;
    for (Character* c : World::findObjectsOfType<Character>()) {
        if (c->id != e->characterId) continue;
        // The answer holds totals, which replace the copy's counts and are not added to them.
        stats->updateKills(c, e->kills);
        stats->updateDeaths(c, e->deaths);
    }
}

void NetworkMatchInterface::onDestroyEvent(const net::NetEvent& event, MatchMaster& master) {
    const auto e = matchevents::decodeDestroy(event.content);
    if (!decoded(e, event)) return;
    NetworkView* target = nullptr;
    for (NetworkView* view : World::findObjectsOfType<NetworkView>())
        if (view->viewId() == e->viewId) target = view;
    // A view that is already gone needs no withdrawal, so this ends without a log line.
    if (!target) return;
    if (target->ownerActor() != event.senderActor) {
        log::warn("match events: withdrawal of view {} from actor {}, who does not own it, ignored",
                  e->viewId, event.senderActor);
        return;
    }
    // The lines below still read the target, so they rely on destroy marking the object and
    // deleting it later.
    GameObject::destroy(target->gameObject());
    if (auto* character = target->getComponent<Character>()) {
        // The final standings keep the rows of fighters withdrawn after the end.
        if (master.matchStats && !master.isMatchEnded) master.matchStats->removeCharacter(character);
        // The fighter is taken out of every team's list, so its recorded team number need not be
        // trusted to find it.
        const Handle<Character> handle(character);
        for (auto& team : master.teamCharacters)
            std::erase(team, handle);
    }
}

void NetworkMatchInterface::onInitializeWeapon(const net::NetEvent& event, MatchMaster& master) {
    const auto e = matchevents::decodeInitializeWeapon(event.content);
    if (!decoded(e, event)) return;
    Character* fighter = master.findCharacterById(e->characterId);
    if (!fighter) return;  // the normal outcome for a kept weapon event whose fighter has gone
    if (ownerOf(*fighter) != event.senderActor) {
        log::warn("match events: weapon of fighter {} from actor {}, who does not own it, ignored",
                  e->characterId, event.senderActor);
        return;
    }
    WeaponsPrefabs* catalogue = WeaponsPrefabs::instance.get();
    // The index comes off the wire and is used on allWeapons below, so it must lie from 0 to size
    // - 1: with 4 weapons, 3 passes and 4 is refused.
    if (!catalogue || e->weaponIndex < 0 ||
        e->weaponIndex >= static_cast<int>(catalogue->allWeapons.size())) {
        log::warn("match events: weapon index {} is not in the catalogue", e->weaponIndex);
        return;
    }
    auto* weapons = fighter->getComponent<WeaponsManager>();
    // The manager may sit on a child object, so the children are searched when the fighter itself
    // has none. If neither has one, the event has no effect.
    if (!weapons) weapons = fighter->gameObject()->getComponentInChildren<WeaponsManager>();
    if (weapons) weapons->initializeWeapon(catalogue->allWeapons[e->weaponIndex]);
}

}  // namespace zt
