#include "rules/GameRoomRules.h"

#include <fmt/format.h>

#include <optional>
#include <vector>

namespace zt::server {

namespace {

/// The score as `teams` ints, or nothing when the value is not exactly that.
std::optional<std::vector<int32_t>> scoreOf(const net::Value& value, int teams) {
    const net::ValueArray* array = value.as<net::ValueArray>();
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

std::string GameRoomRules::checkRoomProperties(const PropertyWrite& write) const {
    for (const auto& [key, value] : write.changes) {
        if (key == sceneIndexKey || key == startTimeKey) {
            if (!write.byMaster) return fmt::format("\"{}\" is the master client's to set", key);
            const bool typed =
                key == sceneIndexKey ? value.as<int32_t>() != nullptr : value.as<double>() != nullptr;
            if (!typed)
                return fmt::format("\"{}\" must be {}", key, key == sceneIndexKey ? "an int" : "a double");
        } else if (key == botSkillKey) {
            if (!write.byMaster) return fmt::format("\"{}\" is the master client's to set", key);
            const std::string* level = value.as<std::string>();
            if (!level || level->size() > 32) return fmt::format("\"{}\" must be a short string", key);
        } else if (key == scoreKey) {
            if (std::string why = checkScore(write, value); !why.empty()) return why;
        } else {
            return fmt::format("\"{}\" is not a property of this game", key.substr(0, 64));
        }
    }
    return {};
}

std::string GameRoomRules::checkScore(const PropertyWrite& write, const net::Value& proposed) const {
    const std::optional<std::vector<int32_t>> next = scoreOf(proposed, _teams);
    if (!next) return fmt::format("\"score\" must be an array of {} ints", _teams);
    const net::Value* held = write.current.find(scoreKey);
    std::optional<std::vector<int32_t>> now = held ? scoreOf(*held, _teams) : std::vector<int32_t>(_teams, 0);
    if (!now)
        now = std::vector<int32_t>(_teams, 0);  // a score the rules never let in; start again from zeros

    // The start of a match: the master client sets the zeros before anyone scored.
    if (allZero(*next) && allZero(*now)) {
        if (write.byMaster) return {};
        return "only the master client sets the score to zeros";
    }
    const net::Value* expected = write.expected.find(scoreKey);
    if (!expected) return "a \"score\" write must name the score it expects";
    const bool expectsHeld = held ? *expected == *held : expected->isNil();
    if (!expectsHeld) return {};  // the room refuses it as a stale write: the writer tries again
    int raised = 0;
    for (int t = 0; t < _teams; ++t) {
        const int64_t step = static_cast<int64_t>((*next)[t]) - (*now)[t];
        if (step == 1)
            ++raised;
        else if (step != 0)
            return "a \"score\" write raises one team by one point";
    }
    if (raised != 1) return "a \"score\" write raises one team by one point";
    return {};
}

std::shared_ptr<const net::RoomRules> gameRoomRules() {
    return std::make_shared<GameRoomRules>();
}

void applyGameRoomSettings(net::RoomCoreConfig& config) {
    config.rules = gameRoomRules();
    config.maxActorNumber = highestActorNumber;
}

}  // namespace zt::server
