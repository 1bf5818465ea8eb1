#include "player/PlayerTuning.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <variant>

#include "platform/core/Log.h"
#include "platform/core/Paths.h"

namespace zt {

namespace {

struct Number {
    float PlayerTuning::*member;
    float min;
    float max;
    bool exclusiveMin;
};
struct Flag {
    bool PlayerTuning::*member;
};
struct Field {
    const char* group;  // "" for top-level values
    const char* key;
    std::variant<Number, Flag> target;
};

constexpr float kBig = 1e6f;

const Field kFields[] = {
    {"walk", "runSpeed", Number{&PlayerTuning::runSpeed, 0, 100, false}},
    {"walk", "aimingSlowdownFactor", Number{&PlayerTuning::aimingSlowdownFactor, 0, 1, false}},
    {"walk", "jumpSpeed", Number{&PlayerTuning::jumpSpeed, 0, 100, false}},
    {"body", "radius", Number{&PlayerTuning::radius, 0.05f, 5, false}},
    {"body", "height", Number{&PlayerTuning::height, 0.1f, 10, false}},
    {"body", "eyeHeight", Number{&PlayerTuning::eyeHeight, 0, 10, false}},
    {"body", "stepOffset", Number{&PlayerTuning::stepOffset, 0, 5, false}},
    {"body", "slopeLimit", Number{&PlayerTuning::slopeLimit, 0, 90, false}},
    {"look", "smooth", Flag{&PlayerTuning::smooth}},
    {"look", "minimumX", Number{&PlayerTuning::minimumX, -90, 0, false}},
    {"look", "maximumX", Number{&PlayerTuning::maximumX, 0, 90, false}},
    {"look", "recoilDampingSpeed", Number{&PlayerTuning::recoilDampingSpeed, 0, kBig, true}},
    {"look", "fieldOfView", Number{&PlayerTuning::fieldOfView, 1, 179, false}},
    {"aim", "autoShotEnabled", Flag{&PlayerTuning::autoShotEnabled}},
    {"aim", "assistedAim", Flag{&PlayerTuning::assistedAim}},
    {"aim", "assistedAimStrength", Number{&PlayerTuning::assistedAimStrength, 0, 1, false}},
    {"aim", "assistedAimRadius", Number{&PlayerTuning::assistedAimRadius, 0, 10, false}},
    {"aim", "aimWhileShoot", Flag{&PlayerTuning::aimWhileShoot}},
    {"sway", "amount", Number{&PlayerTuning::swayAmount, 0, kBig, false}},
    {"sway", "smoothAmount", Number{&PlayerTuning::swaySmoothAmount, 0, kBig, false}},
    {"sway", "maxAmount", Number{&PlayerTuning::swayMaxAmount, 0, 1, false}},
    {"", "reloadTimeRatio", Number{&PlayerTuning::reloadTimeRatio, 0, 1, false}},
};

std::string fieldName(const Field& f) {
    return *f.group ? std::string(f.group) + "." + f.key : std::string(f.key);
}

}  // namespace

PlayerTuning PlayerTuning::parse(const std::string& text, const std::string& source) {
    PlayerTuning tuning;
    const nlohmann::json root = nlohmann::json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        log::warn("player tuning {}: not a JSON object; using the built-in values", source);
        return tuning;
    }
    for (const Field& f : kFields) {
        const nlohmann::json* scope = &root;
        if (*f.group) {
            auto it = root.find(f.group);
            if (it == root.end()) continue;
            if (!it->is_object()) {
                log::warn("player tuning {}: '{}' is not an object; keeping its built-in values", source,
                          f.group);
                continue;
            }
            scope = &*it;
        }
        auto it = scope->find(f.key);
        if (it == scope->end()) continue;
        if (const Flag* flag = std::get_if<Flag>(&f.target)) {
            if (!it->is_boolean()) {
                log::warn("player tuning {}: {} is not true or false; keeping {}", source, fieldName(f),
                          tuning.*flag->member);
                continue;
            }
            tuning.*flag->member = it->get<bool>();
            continue;
        }
        const Number& n = std::get<Number>(f.target);
        if (!it->is_number()) {
            log::warn("player tuning {}: {} is not a number; keeping {}", source, fieldName(f),
                      tuning.*n.member);
            continue;
        }
        const float value = it->get<float>();
        const bool low = n.exclusiveMin ? !(value > n.min) : !(value >= n.min);
        if (low || !(value <= n.max)) {
            log::warn("player tuning {}: {} = {} is out of range; keeping {}", source, fieldName(f), value,
                      tuning.*n.member);
            continue;
        }
        tuning.*n.member = value;
    }
    if (tuning.height < 2 * tuning.radius) {
        log::warn("player tuning {}: body.height is below twice the radius; using {}", source,
                  2 * tuning.radius);
        tuning.height = 2 * tuning.radius;
    }
    return tuning;
}

PlayerTuning PlayerTuning::load(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) {
        log::warn("player tuning {}: cannot be read; using the built-in values", file.string());
        return {};
    }
    std::stringstream text;
    text << in.rdbuf();
    return parse(text.str(), file.string());
}

const PlayerTuning& PlayerTuning::standard() {
    static const PlayerTuning tuning = load(paths::content("tuning/player.json"));
    return tuning;
}

}  // namespace zt
