/*
 * Turns the catalogue's JSON into checked gun entries, and an entry into a definition with its
 * assets. load reads the file, parseText decodes it, and parse walks the four categories, handing
 * each gun to readGun, which takes its fields through a GunReader. Inside the reader the first
 * problem is thrown as BadEntry; parse catches it and returns it as a failed Result, so callers
 * get either a whole catalogue or one message. resolve is a separate step that makes sounds,
 * animations and icon, and relies on the baseDir that load fills in.
 */
#include "weapons/WeaponCatalogue.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "platform/audio/SoundSynth.h"
#include "platform/core/JsonFields.h"
#include "platform/core/Paths.h"
#include "weapons/GunAnimations.h"
#include "weapons/WeaponIconRenderer.h"
#include "weapons/WeaponSounds.h"

namespace zt {

using nlohmann::json;

// These strings serve both as the keys looked up in the document and as the category names in
// messages, so changing one changes the file format.
const char* categoryKey(WeaponCategory category) {
    switch (category) {
        case WeaponCategory::assaultRifle:
            return "assaultRifles";
        case WeaponCategory::sniperRifle:
            return "sniperRifles";
        case WeaponCategory::smg:
            return "smg";
        case WeaponCategory::shotgun:
            return "shotguns";
    }
    return "?";
}

// This is the default for parse, parseText and load; a caller may pass other lists to check a
// document against different names.
CatalogueVocabulary CatalogueVocabulary::standard() {
    return {SoundBank::names(), GunAnimations::names()};
}

namespace {

/// Thrown inside the parser only; parse() turns it into the failure message.
struct BadEntry {
    // The complete text for the caller, already naming the source, the gun and the field where
    // they are known.
    std::string message;
};

// The fields a gun may have. A new field has to be added here as well as in readGun, or each gun
// that uses it is refused as having an unknown field.
const std::set<std::string>& gunKeys() {
    static const std::set<std::string> keys = {
        "weaponName",       "role",           "weaponIcon",     "damage",
        "magazine",         "reloadDuration", "aimZoom",        "hasSniperCrosshair",
        "chargeShotWeapon", "spread",         "recoil",         "headShotMultiplier",
        "fireRate",         "range",          "shotSound",      "startReloadSound",
        "endReloadSound",   "animationSetFP", "animationSetTP", "model"};
    return keys;
}

/// Reads the fields of one gun, naming the gun and the field in every complaint.
class GunReader {
  public:
    // The JSON object and the vocabulary are kept by reference and must outlive the reader. The
    // location text is copied into the callback, so later changes to the caller's string do not
    // reach the messages.
    GunReader(const json& object, std::string where, const CatalogueVocabulary& vocabulary)
        : _object(object),
          _fields([where](std::string_view field, std::string_view problem) {
              return fmt::format("{}, field \"{}\": {}", where, field, problem);
          }),
          _vocabulary(vocabulary) {}

    // Reports through _fields so that the complaint gets the same gun and field prefix as the ones
    // JsonFields raises itself. It does not return, so callers need no return after it.
    [[noreturn]] void fail(std::string_view field, std::string_view problem) {
        _fields.fail(field, problem);
        throw BadEntry{_fields.error()};
    }
    /// Throws the reader's first problem, if there is one.
    void check() const {
        if (!_fields.ok()) throw BadEntry{_fields.error()};
    }

    // check runs before the pointer is read, so a missing field ends in a throw instead of a null
    // dereference. The readers below follow the same order: read, check, then unwrap the optional.
    const json& field(const std::string& name) {
        const json* v = _fields.find(_object, "", name, JsonFields::required);
        check();
        return *v;
    }

    std::string string(const std::string& name, bool allowEmpty = false) {
        std::optional<std::string> s = _fields.text(field(name), name, allowEmpty);
        check();
        return *s;
    }

    // The upper limit of 1000000 lets the 64-bit value fit an int without loss.
    int wholeNumber(const std::string& name, int minimum) {
        const std::optional<int64_t> n = _fields.wholeNumber(field(name), name, minimum, 1000000);
        check();
        return static_cast<int>(*n);
    }

    /// A number above `minimum` (or at least it, when `inclusive`), and at most a million.
    float number(const std::string& name, float minimum, bool inclusive) {
        // The flag is turned round here: a minimum of 0 with inclusive false refuses 0, as for
        // spread, while inclusive true accepts it, as for recoil.
        const std::optional<float> f =
            _fields.number(field(name), name, {.min = minimum, .exclusiveMin = !inclusive});
        check();
        if (*f > 1e6f) fail(name, "must be at most 1000000");
        return *f;
    }

    bool boolean(const std::string& name) {
        const std::optional<bool> b = _fields.flag(field(name), name);
        check();
        return *b;
    }

    // Accepts a bare name, which keeps the pitch of 1, or an object with "clip" and an optional
    // "pitch". Both forms end in the same vocabulary check.
    SoundRef sound(const std::string& name) {
        const json& v = field(name);
        SoundRef ref;
        if (v.is_string()) {
            ref.clip = v.get<std::string>();
        } else if (v.is_object()) {
            // Unknown keys are refused because a misspelt "pitch" would otherwise be ignored and
            // the sound played at its normal pitch.
            for (auto it = v.begin(); it != v.end(); ++it)
                if (it.key() != "clip" && it.key() != "pitch")
                    fail(name, fmt::format("unknown key \"{}\"", it.key()));
            auto clip = v.find("clip");
            if (clip == v.end() || !clip->is_string()) fail(name, "needs \"clip\", the name of a sound");
            ref.clip = clip->get<std::string>();
            if (auto pitch = v.find("pitch"); pitch != v.end()) {
                // Both limits are allowed values: 0.25 and 4 pass, 0.2 does not.
                if (!pitch->is_number() || pitch->get<double>() < 0.25 || pitch->get<double>() > 4.0)
                    fail(name, "\"pitch\" must be a number from 0.25 to 4");
                ref.pitch = pitch->get<float>();
            }
        } else {
            fail(name, "must be the name of a sound or {\"clip\": name, \"pitch\": number}");
        }
        if (std::find(_vocabulary.sounds.begin(), _vocabulary.sounds.end(), ref.clip) ==
            _vocabulary.sounds.end())
            fail(name, fmt::format("no sound is called \"{}\"", ref.clip));
        return ref;
    }

    // The name is only checked here; resolve fetches the set itself. The message lists the known
    // sets to help find a typo.
    std::string animationSet(const std::string& name) {
        std::string set = string(name);
        const auto& known = _vocabulary.animationSets;
        if (std::find(known.begin(), known.end(), set) == known.end())
            fail(name,
                 fmt::format("no animation set is called \"{}\" (known: {})", set, fmt::join(known, ", ")));
        return set;
    }

    glm::vec4 colour(const json& v, std::string_view field) {
        if (!v.is_array() || (v.size() != 3 && v.size() != 4))
            fail(field, "must be a list of 3 or 4 numbers from 0 to 1");
        // The fourth component starts at 1, so a list of three is opaque: [0.5, 0.2, 0] becomes
        // (0.5, 0.2, 0, 1). The size check above keeps the index within the vector.
        glm::vec4 out{1};
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (!v[i].is_number() || v[i].get<double>() < 0 || v[i].get<double>() > 1)
                fail(field, "must be a list of 3 or 4 numbers from 0 to 1");
            out[static_cast<int>(i)] = v[i].get<float>();
        }
        return out;
    }

    // "base" is required, while a missing "tint" leaves the white default, which does not change
    // the model's colours. The base need not match the list the gun stands in, so a gun under
    // "smg" may use the Shotgun model.
    GunModelRef model() {
        const json& v = field("model");
        if (!v.is_object()) fail("model", "must be an object with \"base\" and optionally \"tint\"");
        for (auto it = v.begin(); it != v.end(); ++it)
            if (it.key() != "base" && it.key() != "tint")
                fail("model", fmt::format("unknown key \"{}\"", it.key()));
        GunModelRef model;
        auto base = v.find("base");
        if (base == v.end() || !base->is_string())
            fail("model.base", "must name a model: AssaultRifle, SniperRifle, SMG or Shotgun");
        // Needed because model.base already holds assaultRifle by default and so cannot show by
        // itself that no name matched.
        bool found = false;
        for (GunCategory c :
             {GunCategory::assaultRifle, GunCategory::sniperRifle, GunCategory::smg, GunCategory::shotgun})
            if (GunModels::info(c).name == base->get<std::string>()) {
                model.base = c;
                found = true;
            }
        if (!found)
            fail("model.base",
                 fmt::format("no model is called \"{}\" (AssaultRifle, SniperRifle, SMG, Shotgun)",
                             base->get<std::string>()));
        if (auto tint = v.find("tint"); tint != v.end()) model.tint = colour(*tint, "model.tint");
        return model;
    }

  private:
    // A reference, not a copy: the document must stay alive while the gun is read.
    const json& _object;
    JsonFields _fields;
    const CatalogueVocabulary& _vocabulary;
};

// Builds one entry or throws BadEntry at the first problem, so a half-filled entry is not
// returned.
WeaponEntry readGun(const json& v, WeaponCategory category, std::size_t index, const std::string& source,
                    const CatalogueVocabulary& vocabulary) {
    // The index counts from 0, so "smg[1]" is the second gun of that list.
    std::string where = fmt::format("{}: {}[{}]", source, categoryKey(category), index);
    if (!v.is_object()) throw BadEntry{where + ": each gun must be an object"};
    // Name the gun as soon as it has a usable name, so every later message says which gun it is.
    if (auto name = v.find("weaponName");
        name != v.end() && name->is_string() && !name->get<std::string>().empty())
        where = fmt::format("{}: gun \"{}\" ({}[{}])", source, name->get<std::string>(),
                            categoryKey(category), index);
    // Created only now because the reader copies the location text, which has to hold the gun's
    // name by then.
    GunReader r(v, where, vocabulary);
    // Runs before the fields are read, so a misspelt "damage" is reported as an unknown field
    // under its own spelling and not as a missing "damage".
    for (auto it = v.begin(); it != v.end(); ++it)
        if (!gunKeys().count(it.key())) r.fail(it.key(), "unknown field");

    WeaponEntry e;
    e.category = category;
    e.weaponName = r.string("weaponName");
    // The one field that may be left out, and it may also be empty; the others are required.
    if (v.contains("role")) e.role = r.string("role", true);
    e.weaponIcon = r.string("weaponIcon");
    e.damage = r.wholeNumber("damage", 1);
    e.magazine = r.wholeNumber("magazine", 1);
    e.reloadDuration = r.number("reloadDuration", 0.0f, false);
    // At least 1, and 1 itself is allowed.
    e.aimZoom = r.number("aimZoom", 1.0f, true);
    e.hasSniperCrosshair = r.boolean("hasSniperCrosshair");
    e.chargeShotWeapon = r.boolean("chargeShotWeapon");
    e.spread = r.number("spread", 0.0f, false);  // the precision bar divides by it
    e.recoil = r.number("recoil", 0.0f, true);
    e.headShotMultiplier = r.number("headShotMultiplier", 0.0f, false);
    // Must be above 0, because Weapon::loadShot divides by it; reloadDuration has the same limit
    // for the division in Weapon::startReload.
    e.fireRate = r.number("fireRate", 0.0f, false);
    e.range = r.number("range", 0.0f, false);
    e.shotSound = r.sound("shotSound");
    e.startReloadSound = r.sound("startReloadSound");
    e.endReloadSound = r.sound("endReloadSound");
    e.animationSetFP = r.animationSet("animationSetFP");
    e.animationSetTP = r.animationSet("animationSetTP");
    e.model = r.model();
    // A head shot deals damage x multiplier as a whole number: keep it in the damage's own range.
    if (static_cast<double>(e.damage) * e.headShotMultiplier > 1000000.0)
        r.fail("headShotMultiplier", fmt::format("damage {} x headShotMultiplier {} must be at most 1000000",
                                                 e.damage, e.headShotMultiplier));
    // Looks at the name only; whether the picture can be read shows in resolve. The comparison is
    // case-sensitive, so "gun.PNG" is refused.
    if (e.weaponIcon != "model" && std::filesystem::path(e.weaponIcon).extension() != ".png")
        r.fail("weaponIcon", "must be \"model\" or the path of a .png file");
    return e;
}

}  // namespace

// The pointers lead into entries, so they hold only while the catalogue lives and its entries are
// not added to, removed or moved.
std::vector<const WeaponEntry*> WeaponCatalogue::category(WeaponCategory c) const {
    std::vector<const WeaponEntry*> out;
    for (const auto& e : entries)
        if (e.category == c) out.push_back(&e);
    return out;
}

Result<WeaponCatalogue> WeaponCatalogue::parse(const json& document, const std::string& source,
                                               const CatalogueVocabulary& vocabulary) {
    using R = Result<WeaponCatalogue>;
    if (!document.is_object())
        return R::failure(source + ": the catalogue must be an object of four gun lists");
    // Fixes the order of the entries: the guns come out in this category order however the file
    // arranges its keys.
    static constexpr WeaponCategory order[] = {WeaponCategory::assaultRifle, WeaponCategory::sniperRifle,
                                               WeaponCategory::smg, WeaponCategory::shotgun};
    // Checked before any gun is read, so a misspelt category is reported as unknown and not as
    // missing. "$comment" is let through as a place for notes.
    for (auto it = document.begin(); it != document.end(); ++it) {
        const bool known = std::any_of(std::begin(order), std::end(order),
                                       [&](WeaponCategory c) { return it.key() == categoryKey(c); });
        if (!known && it.key() != "$comment")
            return R::failure(
                fmt::format("{}: unknown category \"{}\" (the categories are assaultRifles, "
                            "sniperRifles, smg, shotguns)",
                            source, it.key()));
    }
    WeaponCatalogue catalogue;
    try {
        // Shared by the four lists, so the same name in "smg" and in "shotguns" is a duplicate
        // too.
        std::set<std::string> names;
        for (WeaponCategory c : order) {
            auto list = document.find(categoryKey(c));
            if (list == document.end())
                return R::failure(fmt::format("{}: category \"{}\" missing", source, categoryKey(c)));
            if (!list->is_array())
                return R::failure(fmt::format("{}: category \"{}\" must be a list", source, categoryKey(c)));
            for (std::size_t i = 0; i < list->size(); ++i) {
                WeaponEntry e = readGun((*list)[i], c, i, source, vocabulary);
                // insert reports false when the name is already present, so the complaint names
                // the later of the two guns.
                if (!names.insert(e.weaponName).second)
                    return R::failure(fmt::format(
                        "{}: gun \"{}\" ({}[{}]), field \"weaponName\": another gun has this name", source,
                        e.weaponName, categoryKey(c), i));
                catalogue.entries.push_back(std::move(e));
            }
        }
    } catch (const BadEntry& bad) {
        // Guns read before the bad one are dropped along with the local catalogue.
        return R::failure(bad.message);
    }
    // A single category may be an empty list; only four empty lists together are refused.
    if (catalogue.entries.empty()) return R::failure(source + ": the catalogue holds no guns");
    return catalogue;
}

Result<WeaponCatalogue> WeaponCatalogue::parseText(std::string_view text, const std::string& source,
                                                   const CatalogueVocabulary& vocabulary) {
    // The arguments mean no callback, no exceptions and comments allowed. Bad syntax therefore
    // gives a discarded value, tested below, instead of a throw.
    json document = json::parse(text, nullptr, false, true);
    if (document.is_discarded()) return Result<WeaponCatalogue>::failure(source + ": not valid JSON");
    return parse(document, source, vocabulary);
}

Result<WeaponCatalogue> WeaponCatalogue::load(const std::filesystem::path& file,
                                              const CatalogueVocabulary& vocabulary) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return Result<WeaponCatalogue>::failure(file.string() + ": cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    auto result = parseText(text.str(), file.string(), vocabulary);
    // Only a catalogue that came from a file gets a baseDir. After parse or parseText it stays
    // empty, and relative icon paths then start from the working directory.
    if (result) result.value().baseDir = file.parent_path();
    return result;
}

std::filesystem::path WeaponCatalogue::defaultFile() {
    return paths::content("weapons/weapons.json");
}

Result<WeaponDefinition> WeaponCatalogue::resolve(const WeaponEntry& e) const {
    WeaponDefinition d;
    d.category = e.category;
    d.role = e.role;
    d.weaponName = e.weaponName;
    // Copies the whole GunStats part in one assignment, so a stat added to that struct is carried
    // over without a change here. The names, sounds and other assets lie outside it and are set
    // one by one.
    static_cast<GunStats&>(d) = e;
    d.shotSound = pitchedSound(e.shotSound);
    d.startReloadSound = pitchedSound(e.startReloadSound);
    d.endReloadSound = pitchedSound(e.endReloadSound);
    // Each set is fetched for its own view, so the same set name in both fields still asks for a
    // first-person and a third-person version.
    d.animationSetFP = GunAnimations::get(e.animationSetFP, GunAnimations::View::firstPerson);
    d.animationSetTP = GunAnimations::get(e.animationSetTP, GunAnimations::View::thirdPerson);
    d.model = e.model;
    // The word "model" has the icon drawn from the gun's mesh with its tint, so it matches the
    // gun's colours; other values are picture paths below baseDir.
    if (e.weaponIcon == "model") {
        d.weaponIcon = renderWeaponIcon(*GunModels::mesh(e.model.base), e.model.tint);
    } else {
        d.weaponIcon = ui::Texture::load(baseDir / e.weaponIcon);
        // Checked here because readGun looked only at the file's extension. The message gives the
        // joined path, which shows the folder that was searched.
        if (!d.weaponIcon)
            return Result<WeaponDefinition>::failure(
                fmt::format("gun \"{}\", field \"weaponIcon\": {} cannot be read as a picture", e.weaponName,
                            (baseDir / e.weaponIcon).string()));
    }
    return d;
}

}  // namespace zt
