#pragma once
// The bot template's tuning values, kept as data in content/tuning/bot.json so they can be adjusted
// without a rebuild (the defaults below are the file's values; why each is what it is: the README there).
// Values missing from the file keep the defaults below; values that are not numbers or lie outside their
// allowed range are reported in the log and also keep the defaults.
#include <filesystem>
#include <string>

namespace zt {

class AIHuman;

struct BotTuning {
    // The bot itself.
    float seeAngle = 50.0f;
    float shotSpread = 30.0f;
    float chaseAttackRangeRatio = 0.6f;
    float rotationSpeedX = 90.0f;
    float rotationSpeedY = 180.0f;
    // WanderWP.
    float wanderMinSpeedFactor = 0.55f;
    float wanderMaxSpeedFactor = 0.9f;
    float wanderVariationRadius = 2.5f;
    float wanderMainProbability = 0.75f;
    // LookAround.
    float lookAroundRadius = 2.0f;
    float lookAroundDurationMin = 1.5f;
    float lookAroundDurationMax = 4.0f;
    float lookAroundSpeedFactor = 0.15f;
    // Attack (both above 0: the logarithm of their ratio is taken).
    float attackReactivityFactor = 1.0f;
    float attackMinReactivity = 0.6f;
    // Chase.
    float chaseSpeedFactor = 1.0f;

    /// The file's values over the defaults. A missing or unreadable file gives the defaults and a log line.
    static BotTuning load(const std::filesystem::path& file);
    /// Parses JSON text (the body of load); `source` names it in log lines.
    static BotTuning parse(const std::string& text, const std::string& source);
    /// content/tuning/bot.json, read once per process.
    static const BotTuning& standard();

    friend bool operator==(const BotTuning&, const BotTuning&) = default;

    /// Writes the values onto a bot and its state instances.
    void applyTo(AIHuman& bot) const;
};

}  // namespace zt
