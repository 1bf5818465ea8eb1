#pragma once
// The match's own messages between the members of a room: a member announces a fighter it spawned
// (every other member makes a copy), withdraws one, asks the master client for a team, reports a kill,
// asks for and answers a fighter's kills and deaths, ends the match, and announces a fighter's weapon.
// Two more sends only edit the room's event cache, so that members who join later see the right
// fighters. The component keeps no state: it finds the match master, its scoreboard, the fighters and
// the networked views in the scene each time it needs them.
//
// Who may say what. The room stamps every event with its true sender. The master's messages (103 team
// answer, 106 counts, 108 match end) are acted on only when their sender is the room's current master
// client, and a fighter's messages (104 kill, 107 withdraw, 109 weapon) only when their sender owns that
// fighter (for 104 the dead one). A spawn (101) must come from a member still in the room, and name a free
// view in its sender's own block and a fighter that is not alive: a member's own player (id = its actor
// number) or, from the master client, a bot (id 1000 and below), no more than a team's size of one member's
// fighters on a team, and a member other than the master runs one fighter. Everything else is ignored with a
// log line, as is any content that does not have its code's layout.
#include <cstdint>

#include "match/MatchInterfaces.h"
#include "network/contract/MatchEventCodec.h"
#include "platform/core/Component.h"
#include "platform/net/NetListener.h"
#include "weapons/WeaponPickSender.h"

namespace zt {

class Character;
class MatchMaster;
namespace net {
class NetClient;
}

class NetworkMatchInterface : public Component,
                              public net::NetListener,
                              public MatchEventSender,
                              public WeaponPickSender {
  public:
    static constexpr uint8_t spawnCode = matchevents::spawnCode;
    static constexpr uint8_t getTeamCode = matchevents::getTeamCode;
    static constexpr uint8_t setTeamCode = matchevents::setTeamCode;
    static constexpr uint8_t killerInfoCode = matchevents::killerInfoCode;
    static constexpr uint8_t getKDCode = matchevents::getKDCode;
    static constexpr uint8_t setKDCode = matchevents::setKDCode;
    static constexpr uint8_t destroyCode = matchevents::destroyCode;
    static constexpr uint8_t endMatchCode = matchevents::endMatchCode;
    static constexpr uint8_t initializeWeaponCode = matchevents::initializeWeaponCode;

    // MatchEventSender
    void spawnObjectOnNetwork(GameObject* objectToSpawn) override;
    void destroyObjectOnNetwork(GameObject* objToDestroy) override;
    void removeSpawnFromCache(int characterId) override;
    void removeAllSpawnFromCache() override;
    void killInfo(int shooterID, int deathID) override;
    void getTeamRequest() override;
    void sendEndMatch() override;

    /// Answers a team request of member `id`.
    void setTeam(int id);
    void askKD(int characterID);
    /// Answers member `askerId`'s request for fighter `id`'s counts (nothing when it has no row).
    void setKD(int id, int askerId);
    /// Announces the catalogue weapon of one of this member's fighters (kept for later joiners).
    void sendInitializeWeapon(int weaponIndex, int characterID) override;

    /// Handles one received (or replayed) event.
    void onEvent(const net::NetEvent& event) override;

    /// The member that owns a fighter: its networked view's owner; a fighter without an id on its view
    /// (or without a view) is this member's own.
    static int32_t ownerOf(const Character& character);

  protected:
    /// Replays the events kept while the lobby showed, in order, before listening to the room.
    void onCreate() override;
    void onEnable() override;
    void onDisable() override;

  private:
    static net::NetClient& client();
    bool fromMaster(const net::NetEvent& event, const char* what) const;
    void onSpawn(const net::NetEvent& event, MatchMaster& master);
    /// Why a spawn announcement may not make a copy, or null when it may.
    static const char* refusedSpawn(const net::NetEvent& event, const matchevents::Spawn& spawn,
                                    const MatchMaster& master);
    void onKillerInfo(const net::NetEvent& event, MatchMaster& master);
    /// A late announcement of one of this master's own bots' deaths after the end: counted on the rows.
    bool countOnRowsAfterTheEnd(const matchevents::KillerInfo& e, const net::NetEvent& event,
                                MatchMaster& master, const std::vector<Character*>& characters);
    void onSetKD(const net::NetEvent& event, MatchMaster& master);
    void onDestroyEvent(const net::NetEvent& event, MatchMaster& master);
    void onInitializeWeapon(const net::NetEvent& event, MatchMaster& master);
};

}  // namespace zt
