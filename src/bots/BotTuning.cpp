#include "bots/BotTuning.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "bots/AIHuman.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"

namespace zt {

namespace {

struct Field {
    const char* group;  // "" for the bot's own values
    const char* key;
    float BotTuning::*member;
    float min;
    float max;
    bool exclusiveMin;
};

constexpr float kBig = 1e6f;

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

std::string fieldName(const Field& f) {
    return *f.group ? std::string(f.group) + "." + f.key : std::string(f.key);
}

}  // namespace

BotTuning BotTuning::parse(const std::string& text, const std::string& source) {
    BotTuning tuning;
    const nlohmann::json root = nlohmann::json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        log::warn("bot tuning {}: not a JSON object; using the built-in values", source);
        return tuning;
    }
    for (const Field& f : kFields) {
        const nlohmann::json* scope = &root;
        if (*f.group) {
            auto it = root.find(f.group);
            if (it == root.end()) continue;
            if (!it->is_object()) {
                log::warn("bot tuning {}: '{}' is not an object; keeping its built-in values", source,
                          f.group);
                continue;
            }
            scope = &*it;
        }
        auto it = scope->find(f.key);
        if (it == scope->end()) continue;
        if (!it->is_number()) {
            log::warn("bot tuning {}: {} is not a number; keeping {}", source, fieldName(f),
                      tuning.*f.member);
            continue;
        }
        const float value = it->get<float>();
        const bool low = f.exclusiveMin ? !(value > f.min) : !(value >= f.min);
        if (low || !(value <= f.max)) {
            log::warn("bot tuning {}: {} = {} is out of range; keeping {}", source, fieldName(f), value,
                      tuning.*f.member);
            continue;
        }
        tuning.*f.member = value;
    }
    if (tuning.wanderMinSpeedFactor > tuning.wanderMaxSpeedFactor) {
        log::warn("bot tuning {}: wanderWP speed factors are reversed; swapping them", source);
        std::swap(tuning.wanderMinSpeedFactor, tuning.wanderMaxSpeedFactor);
    }
    if (tuning.lookAroundDurationMin > tuning.lookAroundDurationMax) {
        log::warn("bot tuning {}: lookAround durations are reversed; swapping them", source);
        std::swap(tuning.lookAroundDurationMin, tuning.lookAroundDurationMax);
    }
    return tuning;
}

BotTuning BotTuning::load(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) {
        log::warn("bot tuning {}: cannot be read; using the built-in values", file.string());
        return {};
    }
    std::stringstream text;
    text << in.rdbuf();
    return parse(text.str(), file.string());
}

const BotTuning& BotTuning::standard() {
    static const BotTuning tuning = load(paths::content("tuning/bot.json"));
    return tuning;
}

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
