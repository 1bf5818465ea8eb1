/*
 * Reads bot tuning values from JSON through one table of fields and copies them onto a bot and its
 * four states. Loading a file and parsing a text differ only in where the text comes from: both
 * start from the struct's defaults, let each table row overwrite one value, and then put reversed
 * pairs in order. A new value needs a struct member, a row in the table and a line in applyTo.
 */
#include "bots/BotTuning.h"

#include <utility>

#include "bots/AIHuman.h"
#include "match/TuningReader.h"
#include "platform/core/Paths.h"

namespace zt {

namespace {

// One row per value; the member pointer lets a single loop write to any float of BotTuning. With
// exclusiveMin the minimum itself is refused too.
struct Field {
    const char* group;  // "" for the bot's own values
    const char* key;
    float BotTuning::*member;
    float min;
    float max;
    bool exclusiveMin;
};

constexpr float kBig = 1e6f;

// The attack rows exclude 0 because Attack takes the logarithm of minReactivity /
// reactivityFactor. With 0.6 and 1.0 that is about -0.51, which puts the start time 0.51 s ahead
// and brings the speed back to 0.6.
const Field kFields[] = {
    {"", "seeAngle", &BotTuning::seeAngle, 0.0f, 180.0f, true},
    {"", "shotSpread", &BotTuning::shotSpread, 0.0f, kBig, false},
    {"", "chaseAttackRangeRatio", &BotTuning::chaseAttackRangeRatio, 0.0f, kBig, false},
    {"", "rotationSpeedX", &BotTuning::rotationSpeedX, 0.0f, kBig, true},
    {"", "rotationSpeedY", &BotTuning::rotationSpeedY, 0.0f, kBig, true},
    {"wanderWP", "minSpeedFactor", &BotTuning::wanderMinSpeedFactor, 0.0f, kBig, false},
    {"wanderWP", "maxSpeedFactor", &BotTuning::wanderMaxSpeedFactor, 0.0f, kBig, false},
    {"wanderWP", "variationRadius", &BotTuning::wanderVariationRadius, 0.0f, kBig, false},
    {"wanderWP", "mainProbability", &BotTuning::wanderMainProbability, 0.0f, 1.0f, false},
    {"lookAround", "radius", &BotTuning::lookAroundRadius, 0.0f, kBig, false},
    {"lookAround", "lookAroundDurationMin", &BotTuning::lookAroundDurationMin, 0.0f, kBig, false},
    {"lookAround", "lookAroundDurationMax", &BotTuning::lookAroundDurationMax, 0.0f, kBig, false},
    {"lookAround", "speedFactor", &BotTuning::lookAroundSpeedFactor, 0.0f, kBig, false},
    {"attack", "reactivityFactor", &BotTuning::attackReactivityFactor, 0.0f, kBig, true},
    {"attack", "minReactivity", &BotTuning::attackMinReactivity, 0.0f, kBig, true},
    {"chase", "speedFactor", &BotTuning::chaseSpeedFactor, 0.0f, kBig, false},
};

BotTuning read(TuningReader& reader) {
    BotTuning tuning;
    for (const Field& f : kFields)
        reader.number(f.group, f.key, tuning.*f.member, f.min, f.max, f.exclusiveMin);
    // Checked after the loop, when both ends are known, since one may come from the file and the
    // other from the defaults: a file with only minSpeedFactor 1.2 meets the default maximum 0.9
    // and ends as 0.9 to 1.2.
    if (tuning.wanderMinSpeedFactor > tuning.wanderMaxSpeedFactor) {
        reader.warn("wanderWP speed factors are reversed; swapping them");
        std::swap(tuning.wanderMinSpeedFactor, tuning.wanderMaxSpeedFactor);
    }
    // Likewise, a file with only a maximum of 1.0 meets the default minimum 1.5 and ends as 1.0 to
    // 1.5.
    if (tuning.lookAroundDurationMin > tuning.lookAroundDurationMax) {
        reader.warn("lookAround durations are reversed; swapping them");
        std::swap(tuning.lookAroundDurationMin, tuning.lookAroundDurationMax);
    }
    return tuning;
}

}  // namespace

BotTuning BotTuning::parse(const std::string& text, const std::string& source) {
    TuningReader reader("bot tuning", source, text);
    return read(reader);
}

BotTuning BotTuning::load(const std::filesystem::path& file) {
    TuningReader reader("bot tuning", file.string(), TuningReader::readFile(file));
    return read(reader);
}

// The static is filled on the first call, so later edits to the file show only after a restart.
const BotTuning& BotTuning::standard() {
    static const BotTuning tuning = load(paths::content("tuning/bot.json"));
    return tuning;
}

// These are the base values that useSkill scales when the bot is first enabled; applying them
// again afterwards would undo that scaling.
void BotTuning::applyTo(AIHuman& bot) const {
    bot.seeAngle = seeAngle;
    bot.shotSpread = shotSpread;
    bot.chaseAttackRangeRatio = chaseAttackRangeRatio;
    bot.rotationSpeedX = rotationSpeedX;
    bot.rotationSpeedY = rotationSpeedY;
    bot.wanderWP.minSpeedFactor = wanderMinSpeedFactor;
    bot.wanderWP.maxSpeedFactor = wanderMaxSpeedFactor;
    bot.wanderWP.variationRadius = wanderVariationRadius;
    bot.wanderWP.mainProbability = wanderMainProbability;
    bot.lookAround.radius = lookAroundRadius;
    bot.lookAround.lookAroundDurationMin = lookAroundDurationMin;
    bot.lookAround.lookAroundDurationMax = lookAroundDurationMax;
    bot.lookAround.speedFactor = lookAroundSpeedFactor;
    bot.attack.reactivityFactor = attackReactivityFactor;
    bot.attack.minReactivity = attackMinReactivity;
    bot.chase.speedFactor = chaseSpeedFactor;
    bot.wanderWP.stateName = "WanderWP";
    bot.lookAround.stateName = "LookAround";
    bot.attack.stateName = "Attack";
    bot.chase.stateName = "Chase";
}

}  // namespace zt
