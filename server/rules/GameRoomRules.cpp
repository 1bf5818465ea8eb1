/*
 * Judges a write to a room's properties by its keys, value types and writer, and hands each room
 * the referee that judges it by the state of the match. The changes are walked one by one and the
 * first that fails refuses the whole write. A score goes on to its own check, which compares three
 * scores: the proposed one, the one held and the one the writer expected. The gun figures and
 * refusal counts are shared with each referee made here, so the counts add up across rooms.
 */
#include "rules/GameRoomRules.h"

#include "rules/MatchReferee.h"

#include <fmt/format.h>

#include <optional>
#include <vector>

namespace zt::server {

namespace {

/// The score as `teams` ints, or nothing when the value is not exactly that.
std::optional<std::vector<int32_t>> scoreOf(const net::Value& value, int teams) {
    const net::ValueArray* array = value.as<net::ValueArray>();
    // The size must match exactly, since checkScore() indexes the result by team up to _teams.
    if (!array || static_cast<int>(array->size()) != teams) return std::nullopt;
    std::vector<int32_t> score;
    for (const net::Value& entry : *array) {
        const int32_t* v = entry.as<int32_t>();
        if (!v) return std::nullopt;
        score.push_back(*v);
    }
    return score;
}

bool allZero(const std::vector<int32_t>& score) {
    for (int32_t s : score)
        if (s != 0) return false;
    return true;
}

}  // namespace

GameRoomRules::GameRoomRules(GunFigures guns, int teams)
    : _guns(std::make_shared<const GunFigures>(std::move(guns))), _teams(teams) {}

std::unique_ptr<net::RoomReferee> GameRoomRules::newReferee(const net::RoomQuotas& quotas) const {
    return std::make_unique<MatchReferee>(_guns, _refusals, quotas.maxNicknameLength);
}

Result<void> GameRoomRules::checkRoomProperties(const PropertyWrite& write) const {
    using R = Result<void>;
    for (const auto& [key, value] : write.changes) {
        if (key == sceneIndexKey || key == startTimeKey) {
            if (!write.byMaster) return R::failure(fmt::format("\"{}\" is the master client's to set", key));
            const bool typed =
                key == sceneIndexKey ? value.as<int32_t>() != nullptr : value.as<double>() != nullptr;
            if (!typed)
                return R::failure(
                    fmt::format("\"{}\" must be {}", key, key == sceneIndexKey ? "an int" : "a double"));
        } else if (key == botSkillKey) {
            if (!write.byMaster) return R::failure(fmt::format("\"{}\" is the master client's to set", key));
            const std::string* level = value.as<std::string>();
            if (!level || level->size() > 32)
                return R::failure(fmt::format("\"{}\" must be a short string", key));
        } else if (key == scoreKey) {
            if (Result<void> allowed = checkScore(write, value); !allowed) return allowed;
        } else {
            return R::failure(fmt::format("\"{}\" is not a property of this game", key.substr(0, 64)));
        }
    }
    return R::success();
}

Result<void> GameRoomRules::checkScore(const PropertyWrite& write, const net::Value& proposed) const {
    using R = Result<void>;
    const std::optional<std::vector<int32_t>> next = scoreOf(proposed, _teams);
    if (!next) return R::failure(fmt::format("\"score\" must be an array of {} ints", _teams));
    const net::Value* held = write.current.find(scoreKey);
    // With no score held the comparison starts from zeros; a held value of the wrong shape gives
    // nothing and is dealt with below.
    std::optional<std::vector<int32_t>> now = held ? scoreOf(*held, _teams) : std::vector<int32_t>(_teams, 0);
    if (!now)
        now = std::vector<int32_t>(_teams, 0);  // a score the rules never let in; start again from zeros

    // The start of a match: the master client sets the zeros before anyone scored.
    if (allZero(*next) && allZero(*now)) {
        if (write.byMaster) return R::success();
        return R::failure("only the master client sets the score to zeros");
    }
    const net::Value* expected = write.expected.find(scoreKey);
    if (!expected) return R::failure("a \"score\" write must name the score it expects");
    // A writer that saw no score has to expect nil, which stands for the absent property;
    // otherwise expected and held must be equal.
    const bool expectsHeld = held ? *expected == *held : expected->isNil();
    if (!expectsHeld) return R::success();  // the room refuses it as a stale write: the writer tries again
    int raised = 0;
    for (int t = 0; t < _teams; ++t) {
        // Widened to 64 bits so that the difference of two extreme ints cannot overflow. From [3,
        // 5] to [3, 6] the steps are 0 and 1, which passes; [4, 6] gives 1 and 1 and fails at the
        // count below, and [3, 7] fails at once with a step of 2.
        const int64_t step = static_cast<int64_t>((*next)[t]) - (*now)[t];
        if (step == 1)
            ++raised;
        else if (step != 0)
            return R::failure("a \"score\" write raises one team by one point");
    }
    // A write that changes nothing ends here too: proposing the held [3, 5] again counts 0.
    if (raised != 1) return R::failure("a \"score\" write raises one team by one point");
    return R::success();
}

Result<std::shared_ptr<GameRoomRules>> gameRoomRules(const std::filesystem::path& file) {
    Result<GunFigures> guns = GunFigures::load(file);
    if (!guns) return Result<std::shared_ptr<GameRoomRules>>::failure(guns.error());
    return std::make_shared<GameRoomRules>(std::move(guns).value());
}

Result<std::shared_ptr<GameRoomRules>> applyGameRoomSettings(net::RoomCoreConfig& config) {
    Result<std::shared_ptr<GameRoomRules>> rules = gameRoomRules();
    // Returns before touching the config, so a catalogue that fails to load leaves it as it was.
    if (!rules) return rules;
    config.rules = rules.value();
    config.maxActorNumber = highestActorNumber;
    return rules;
}

}  // namespace zt::server
