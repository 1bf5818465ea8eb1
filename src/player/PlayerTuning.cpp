/*
 * Turns tuning JSON into a PlayerTuning by walking one table that ties each group and key to a
 * member and its limits. parse and load differ only in where the text comes from; both end in
 * read, which starts from the struct's defaults, lets the reader fill in the fields and then
 * checks the rule that spans two of them. A new value needs a member with a default and a row in
 * the table.
 */
#include "player/PlayerTuning.h"

#include <fmt/format.h>

#include <variant>

#include "match/TuningReader.h"
#include "platform/core/Paths.h"

namespace zt {

namespace {

// The member pointer lets one loop fill any float of the struct. exclusiveMin shuts out min
// itself: recoilDampingSpeed uses it against 0, since the recoil time is a division by that speed.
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

// Upper limit for values that have no natural one.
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

PlayerTuning read(TuningReader& reader) {
    PlayerTuning tuning;
    for (const Field& f : kFields) {
        if (const Flag* flag = std::get_if<Flag>(&f.target)) {
            reader.flag(f.group, f.key, tuning.*flag->member);
        } else {
            // The variant has two alternatives, so whatever is not a Flag is a Number here.
            const Number& n = std::get<Number>(f.target);
            reader.number(f.group, f.key, tuning.*n.member, n.min, n.max, n.exclusiveMin);
        }
    }
    // Both values can be within their own ranges and still not form a capsule, whose two round
    // ends alone take up twice the radius. A radius of 0.5 with a height of 0.8 gives a height of
    // 1.0.
    if (tuning.height < 2 * tuning.radius) {
        reader.warn(fmt::format("body.height is below twice the radius; using {}", 2 * tuning.radius));
        tuning.height = 2 * tuning.radius;
    }
    return tuning;
}

}  // namespace

PlayerTuning PlayerTuning::parse(const std::string& text, const std::string& source) {
    TuningReader reader("player tuning", source, text);
    return read(reader);
}

PlayerTuning PlayerTuning::load(const std::filesystem::path& file) {
    TuningReader reader("player tuning", file.string(), TuningReader::readFile(file));
    return read(reader);
}

// The file is read on the first call, and later changes to it are not picked up while the program
// runs.
const PlayerTuning& PlayerTuning::standard() {
    static const PlayerTuning tuning = load(paths::content("tuning/player.json"));
    return tuning;
}

}  // namespace zt
