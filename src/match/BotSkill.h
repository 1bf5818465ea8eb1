#pragma once
// How hard the bots fight: Easy, Normal or Hard. The player picks it in the lobby (kept in the
// preferences), the room's master writes it into the room's properties, and whoever runs the bots gives
// them that level; every member shows the room's level on the match HUD. What each level changes is
// bot tuning (src/bots/SkillTuning.h, content/tuning/skill.json); Normal changes nothing.
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace zt {

namespace net {
class Value;
class ValueTable;
}  // namespace net

enum class BotSkill { easy, normal, hard };

namespace bot_skill {

/// The preferences key (a string: "Easy", "Normal" or "Hard").
constexpr const char* prefsKey = "BotSkill";

constexpr std::array<BotSkill, 3> all = {BotSkill::easy, BotSkill::normal, BotSkill::hard};

/// "Easy", "Normal", "Hard".
const char* name(BotSkill skill);
/// The level a name stands for, in any letter case ("easy", "Hard"); nothing for anything else.
std::optional<BotSkill> parse(std::string_view text);

/// The stored choice; Normal when none is stored, and Normal with a log line when the stored text is
/// not a level (the text stays in the store until the player picks again).
BotSkill fromPrefs();
void toPrefs(BotSkill skill);

/// The room property's value for a level.
net::Value toValue(BotSkill skill);
/// The room's level: Normal when the room has none (a room made before the level was chosen, or by an
/// older member) and, with a log line, when the value is not one of the names.
BotSkill fromRoom(const net::ValueTable& properties);
/// The level of the room this process is in (through the engine's network client); Normal outside a room.
BotSkill ofCurrentRoom();

/// The text the match shows: "Bots: Easy".
std::string label(BotSkill skill);

}  // namespace bot_skill
}  // namespace zt
