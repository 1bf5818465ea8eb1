#pragma once
// One game room's judge of its match, server-side. It learns the fighters from the spawns it lets
// through (their owner, team, view, gun) and follows their lives through the kill notices and births,
// and holds the members to what only the match can tell:
//   - a kill notice (104) comes from the dead fighter's owner, while that fighter lives, and names a
//     shooter of the other team that lives or died a moment ago (or the fighter itself, or none);
//   - each such notice grants its sender one point for the shooter's team, and each score write spends
//     one; no point is written once a team has reached the target;
//   - a damage call ("getDamage") names a shooter the caller owns whose gun was announced (109), of the
//     other team than the victim, deals at most a hit of that gun and comes no faster than it fires,
//     with a little slack for latency;
//   - a stream record moves its fighter no faster than any fighter can move; a birth or a spawn puts it
//     anywhere;
//   - an answer to another member's question to the master (106 for a 105) is charged to the asker;
//   - a spawn names a fighter its sender may announce, and carries a clean name: a member's own player
//     the member's name in the room, a bot's its name cleaned.
#include "rules/GunFigures.h"
#include "rules/MatchRefusals.h"
#include "server/core/RoomQuotas.h"
#include "server/core/RoomRules.h"

#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

namespace zt::server {

class MatchReferee final : public net::RoomReferee {
  public:
    /// A dead or withdrawn fighter still counts as the shooter of a kill for this long: two fighters
    /// that shoot each other at once each hear of their death after the other's notice went out.
    static constexpr double kShooterGraceMs = 2000;
    /// Damage calls a second a shooter may make beyond its gun's fire rate, and at once: latency and
    /// lost packets bunch an honest shooter's calls.
    static constexpr double kExtraHitsPerSecond = 1;
    static constexpr double kHitBurst = 3;

    MatchReferee(std::shared_ptr<const GunFigures> guns, std::shared_ptr<MatchRefusals> refusals,
                 std::size_t maxNicknameLength);

    void memberNamed(int32_t actor, const std::string& nickname) override;
    void memberLeft(int32_t actor, double nowMs) override;
    Result<void> allowPropertyWrite(const net::RoomSender& from, const net::ValueTable& current,
                                    const net::ValueTable& changes, double nowMs) override;
    Result<void> allowEvent(const net::RoomSender& from, uint8_t code, net::Value& content,
                            double nowMs) override;
    int32_t payerOf(const net::RoomSender& from, uint8_t code, const net::Value& content) override;
    Result<void> allowCall(const net::RoomSender& from, const net::RpcRequest& call, double nowMs) override;
    Result<void> allowRecord(const net::RoomSender& from, const net::ViewRecord& record,
                             double nowMs) override;

  private:
    struct Fighter {
        int32_t id = 0;
        int32_t owner = 0;
        int32_t team = 0;
        int32_t viewId = 0;
        bool present = true;  ///< not withdrawn, and its owner is in the room
        bool alive = true;
        bool deathAnnounced = false;  ///< this life's one kill notice was heard
        double goneMs = -1e18;        ///< when it last died or was withdrawn
        int gun = -1;                 ///< catalogue number; -1 until announced
        net::TokenBucket hits;
        glm::vec3 position{0};
        double movementAtMs = 0;
        double movementLeft = 0;  ///< metres it may still move at once
    };

    Result<void> spawn(const net::RoomSender& from, net::Value& content, double nowMs);
    Result<void> kill(const net::RoomSender& from, const net::Value& content, double nowMs);
    Result<void> withdraw(const net::RoomSender& from, const net::Value& content, double nowMs);
    Result<void> weapon(const net::RoomSender& from, const net::Value& content, double nowMs);
    Result<void> damage(const net::RoomSender& from, const net::RpcRequest& call, double nowMs);
    void born(const net::RoomSender& from, const net::RpcRequest& call, double nowMs);

    Fighter* fighter(int32_t id);
    /// The fighter a view carried last, present or not.
    Fighter* lastOnView(int32_t viewId);
    /// The present fighter on a view.
    Fighter* fighterOnView(int32_t viewId);
    /// The same, or the fighter that left that view within the grace.
    const Fighter* fighterOnView(int32_t viewId, double nowMs);
    /// Alive, or gone within the grace of a shooter.
    static bool livesOrJustDied(const Fighter& f, double nowMs);
    void gone(Fighter& f, double nowMs);
    /// Puts the fighter at `position` with its whole movement allowance.
    static void placeAt(Fighter& f, glm::vec3 position, double nowMs);
    void armFor(Fighter& f, double nowMs) const;

    std::shared_ptr<const GunFigures> _guns;
    std::shared_ptr<MatchRefusals> _refusals;
    std::size_t _maxNicknameLength;
    std::unordered_map<int32_t, Fighter> _fighters;      ///< by fighter id
    std::unordered_map<int32_t, int32_t> _onView;        ///< view id -> id of the fighter it carried last
    std::map<int32_t, std::string> _members;             ///< actor -> its name in the room
    std::map<std::pair<int32_t, int32_t>, int> _points;  ///< (writer, team) -> points it may write
    std::map<int32_t, int> _questions;                   ///< asker -> answers it waits for
    /// Guns announced for a fighter whose spawn has not come yet: (owner, fighter id) -> gun.
    std::map<std::pair<int32_t, int32_t>, int> _pendingGuns;
};

}  // namespace zt::server
