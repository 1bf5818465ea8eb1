#pragma once
// What a skill level changes about a bot, kept as data in content/tuning/skill.json (one group per
// level; why each value is what it is: content/tuning/README.md). The defaults below change nothing, and
// they are Normal's values: a Normal bot is the bot template exactly.
//
// The knobs work around the bot's own behaviour rather than inside it: a reaction time before the first
// shot at an enemy newly on the line of fire, an aim error around the aimed point that halves every
// half-life while the bot keeps the same enemy on its line of fire, factors on the turn speeds and on
// the attack's look point, on the view angle and on the scatter of shots fired on the move, a view range
// beyond which enemies go unnoticed, and the chest instead of the first visible aim point as the point
// an attack swings onto.
#include <filesystem>
#include <string>

#include "match/BotSkill.h"

namespace zt {

class AIHuman;
class TuningReader;

struct SkillTuning {
    /// Seconds the line of fire must rest on a newly met enemy before the first shot.
    float reactionTime = 0.0f;
    /// Seconds an enemy may be off the line of fire and still count as the same engagement (no new
    /// reaction, the aim error keeps shrinking).
    float reactionMemory = 1.5f;
    /// Metres: radius of the random aim error around the aimed point when an engagement starts.
    float aimError = 0.0f;
    /// Seconds in which the aim error halves while the engagement lasts.
    float aimErrorHalfLife = 1.0f;
    /// Factor on the bot's heading and pitch turn speeds.
    float turnSpeedFactor = 1.0f;
    /// Factor on the attack's look-point speeds (reactivityFactor and minReactivity).
    float lookPointSpeedFactor = 1.0f;
    /// Factor on the bot's view angle (seeAngle; at most 179 degrees either side).
    float viewAngleFactor = 1.0f;
    /// Factor on how much the bot's own speed scatters its shots (shotSpread).
    float moveSpreadFactor = 1.0f;
    /// Metres beyond which aim points are not noticed; 0: no limit.
    float viewRange = 0.0f;
    /// An attack swings onto the target's chest (its second aim point) instead of its best spot.
    bool aimAtChest = false;

    /// The aim error's radius after `tracked` seconds of one engagement.
    float aimErrorAfter(float tracked) const;
    /// Whether this tuning leaves the bot exactly as its template made it.
    bool isNeutral() const { return *this == SkillTuning{}; }

    /// The level's group of the file over the defaults; missing or bad values keep the defaults (with a
    /// log line for bad ones, as for bot.json).
    static SkillTuning read(TuningReader& reader, BotSkill skill);
    static SkillTuning parse(const std::string& text, const std::string& source, BotSkill skill);
    static SkillTuning load(const std::filesystem::path& file, BotSkill skill);
    /// content/tuning/skill.json, read once per process and level.
    static const SkillTuning& standard(BotSkill skill);

    friend bool operator==(const SkillTuning&, const SkillTuning&) = default;

    /// Multiplies the bot's template values by the factors (once, when the bot is first enabled).
    void applyTo(AIHuman& bot) const;
};

}  // namespace zt
