/*
 * Turns a skill level into numbers: one group of the tuning file is read over the neutral
 * defaults, and the factors are then multiplied into a bot's own values. parse(), load() and
 * standard() differ only in where the text comes from and share read(). applyTo() uses just the
 * factor fields; reaction, aim error, view range and the chest choice stay in the struct.
 */
#include "bots/SkillTuning.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "bots/AIHuman.h"
#include "match/TuningReader.h"
#include "platform/core/Paths.h"

namespace zt {

namespace {

const char* groupOf(BotSkill skill) {
    switch (skill) {
        case BotSkill::easy:
            return "easy";
        case BotSkill::normal:
            return "normal";
        case BotSkill::hard:
            return "hard";
    }
    return "normal";
}

constexpr float kBig = 1e6f;

}  // namespace

// With aimError 0.4 and a half-life of 1, two seconds of tracking leave 0.4 * 2^-2 = 0.1 metres.
// Negative time counts as zero, so it cannot enlarge the error.
float SkillTuning::aimErrorAfter(float tracked) const {
    if (aimError <= 0) return 0;
    return aimError * std::exp2(-std::max(tracked, 0.0f) / aimErrorHalfLife);
}

SkillTuning SkillTuning::read(TuningReader& reader, BotSkill skill) {
    SkillTuning t;
    const char* g = groupOf(skill);
    reader.number(g, "reactionTime", t.reactionTime, 0.0f, 10.0f);
    reader.number(g, "reactionMemory", t.reactionMemory, 0.0f, kBig);
    reader.number(g, "aimError", t.aimError, 0.0f, 10.0f);
    reader.number(g, "aimErrorHalfLife", t.aimErrorHalfLife, 0.0f, kBig, true);
    reader.number(g, "turnSpeedFactor", t.turnSpeedFactor, 0.0f, 10.0f, true);
    reader.number(g, "lookPointSpeedFactor", t.lookPointSpeedFactor, 0.0f, 10.0f, true);
    reader.number(g, "viewAngleFactor", t.viewAngleFactor, 0.0f, 3.0f, true);
    reader.number(g, "moveSpreadFactor", t.moveSpreadFactor, 0.0f, 10.0f);
    reader.number(g, "viewRange", t.viewRange, 0.0f, kBig);
    reader.flag(g, "aimAtChest", t.aimAtChest);
    return t;
}

SkillTuning SkillTuning::parse(const std::string& text, const std::string& source, BotSkill skill) {
    TuningReader reader("skill tuning", source, text);
    return read(reader, skill);
}

SkillTuning SkillTuning::load(const std::filesystem::path& file, BotSkill skill) {
    TuningReader reader("skill tuning", file.string(), TuningReader::readFile(file));
    return read(reader, skill);
}

// The array is filled on the first call, so later edits to the file go unnoticed by this process.
// A level's numeric value is its index and must stay within 0 to 2.
const SkillTuning& SkillTuning::standard(BotSkill skill) {
    static const std::array<SkillTuning, 3> levels = [] {
        const std::filesystem::path file = paths::content("tuning/skill.json");
        TuningReader reader("skill tuning", file.string(), TuningReader::readFile(file));
        std::array<SkillTuning, 3> out;
        for (BotSkill s : bot_skill::all)
            out[static_cast<std::size_t>(s)] = read(reader, s);
        return out;
    }();
    return levels[static_cast<std::size_t>(skill)];
}

// Multiplies in place, so a second call would compound: a factor of 0.5 applied twice leaves a
// quarter.
void SkillTuning::applyTo(AIHuman& bot) const {
    bot.rotationSpeedX *= turnSpeedFactor;
    bot.rotationSpeedY *= turnSpeedFactor;
    bot.attack.reactivityFactor *= lookPointSpeedFactor;
    bot.attack.minReactivity *= lookPointSpeedFactor;
    bot.seeAngle = std::min(bot.seeAngle * viewAngleFactor, 179.0f);
    bot.shotSpread *= moveSpreadFactor;
}

}  // namespace zt
