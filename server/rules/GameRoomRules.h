#pragma once
// The game's rules for what its members may write into a room's properties, configured into the room
// service by the server. The game keeps four properties: "sceneIndex" (the map, an int), "startTime"
// (the match clock's start, a double) and "botSkill" (the bots' level, a short string), all the master
// client's alone; and "score" (one int per team),
// which every member raises when a fighter of its own dies. A score write must name the score it
// expects and raise exactly one team by exactly one, so every kill is one write and the score passes
// through every value on its way to the kill target. Only the master client sets the score to zeros, and
// only before any point. Any other key is refused.
//
// Each room also gets a MatchReferee, which judges what needs the match's state (kills, points, damage,
// movement); the refusals of every room add up in refusals().
#include "network/contract/RoomKeys.h"
#include "rules/GunFigures.h"
#include "rules/MatchRefusals.h"
#include "server/core/RoomCore.h"
#include "server/core/RoomRules.h"

#include <filesystem>
#include <memory>

namespace zt::server {

class GameRoomRules final : public net::RoomRules {
  public:
    static constexpr const char* sceneIndexKey = room_keys::sceneIndex;
    static constexpr const char* startTimeKey = room_keys::startTime;
    static constexpr const char* scoreKey = room_keys::score;
    static constexpr const char* botSkillKey = room_keys::botSkill;

    explicit GameRoomRules(GunFigures guns, int teams = 2);

    Result<void> checkRoomProperties(const PropertyWrite& write) const override;
    std::unique_ptr<net::RoomReferee> newReferee(const net::RoomQuotas& quotas) const override;

    /// What every room's referee refused so far.
    const MatchRefusals& refusals() const { return *_refusals; }

  private:
    Result<void> checkScore(const PropertyWrite& write, const net::Value& proposed) const;

    std::shared_ptr<const GunFigures> _guns;
    std::shared_ptr<MatchRefusals> _refusals = std::make_shared<MatchRefusals>();
    int _teams;
};

/// The rules of the game's rooms, with the guns of the catalogue `file`; fails when it cannot be read.
Result<std::shared_ptr<GameRoomRules>> gameRoomRules(
    const std::filesystem::path& file = GunFigures::defaultFile());

/// The highest actor number of a game room. A member's fighter takes its actor number as its id, and
/// the master client's bots take ids from 1000 down, skipping those of the fighters present (so never
/// below 1000 minus a room's fighters); the two ranges must never meet, or a joiner's fighter is
/// refused as a bot's double. 899 joins is far more than one match sees.
inline constexpr int32_t highestActorNumber = 899;

/// What the game's rooms need of the room core: its rules and actor numbers clear of the bots' ids. The
/// rules it installed, or why they could not be made (the config is then left alone).
Result<std::shared_ptr<GameRoomRules>> applyGameRoomSettings(net::RoomCoreConfig& config);

}  // namespace zt::server
