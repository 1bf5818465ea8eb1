#pragma once
// The match's custom events on the wire: their codes, their contents as typed records, and the
// conversion between the two. Encoding never fails; decoding checks the layout element by element and
// returns the reason instead when the content is not what the code carries, so a malformed or
// hostile message never reaches the match. Range checks that need the match (team numbers, catalogue
// indices) stay with the handler.
#include <cstdint>
#include <glm/glm.hpp>
#include <string>

#include "platform/core/Result.h"
#include "platform/wire/Value.h"

namespace zt::matchevents {

inline constexpr uint8_t spawnCode = 101;
inline constexpr uint8_t getTeamCode = 102;
inline constexpr uint8_t setTeamCode = 103;
inline constexpr uint8_t killerInfoCode = 104;
inline constexpr uint8_t getKDCode = 105;
inline constexpr uint8_t setKDCode = 106;
inline constexpr uint8_t destroyCode = 107;
inline constexpr uint8_t endMatchCode = 108;
inline constexpr uint8_t initializeWeaponCode = 109;

/// 101: a fighter the sender spawned. On the wire a table {"id" → id, "data" → [position, team, viewId,
/// maxHealth, nickname, id]}; the outer "id" lets a cache removal pick the event by content.
struct Spawn {
    int32_t id = 0;
    glm::vec3 position{0};
    int32_t team = 0;
    int32_t viewId = 0;
    int32_t maxHealth = 0;
    std::string nickname;
};
/// 103: the master's team for the member `actor`.
struct SetTeam {
    int32_t team = 0;
    int32_t actor = 0;
};
/// 104: fighter `deathId` was killed by fighter `shooterId`.
struct KillerInfo {
    int32_t shooterId = 0;
    int32_t deathId = 0;
};
/// 105: the kills and deaths of fighter `characterId`, please.
struct GetKD {
    int32_t characterId = 0;
};
/// 106: the answer for the member `askerActor`.
struct SetKD {
    int32_t askerActor = 0;
    int32_t characterId = 0;
    int32_t kills = 0;
    int32_t deaths = 0;
};
/// 107: the fighter on networked view `viewId` is withdrawn.
struct Destroy {
    int32_t viewId = 0;
};
/// 109: fighter `characterId` carries catalogue weapon `weaponIndex`.
struct InitializeWeapon {
    int32_t weaponIndex = 0;
    int32_t characterId = 0;
};

net::Value encode(const Spawn& e);
net::Value encode(const SetTeam& e);
net::Value encode(const KillerInfo& e);
net::Value encode(const GetKD& e);
net::Value encode(const SetKD& e);
net::Value encode(const Destroy& e);
net::Value encode(const InitializeWeapon& e);
/// 102 and 108 carry nothing.
inline net::Value encodeNothing() {
    return {};
}

/// The content filter of the cache removal that drops one fighter's spawn event.
net::Value spawnFilter(int32_t characterId);

// Each gives the decoded content, or the reason it was refused (for the log line).
Result<Spawn> decodeSpawn(const net::Value& content);
Result<SetTeam> decodeSetTeam(const net::Value& content);
Result<KillerInfo> decodeKillerInfo(const net::Value& content);
Result<GetKD> decodeGetKD(const net::Value& content);
Result<SetKD> decodeSetKD(const net::Value& content);
Result<Destroy> decodeDestroy(const net::Value& content);
Result<InitializeWeapon> decodeInitializeWeapon(const net::Value& content);

}  // namespace zt::matchevents
