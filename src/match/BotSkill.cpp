/*
 * Converts the bots' level to and from the text that stands for it in the preferences and in the
 * room's properties. name() supplies the spelling for both, and parse() reads it back by comparing
 * against name(), so the two can't drift apart. Reading falls back to Normal: silently when
 * nothing is stored, with a warning when the stored value is not a level.
 */
#include "match/BotSkill.h"

#include <cctype>

#include "network/contract/RoomKeys.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Prefs.h"
#include "platform/net/NetClient.h"
#include "platform/wire/Value.h"

namespace zt::bot_skill {

const char* name(BotSkill skill) {
    switch (skill) {
        case BotSkill::easy:
            return "Easy";
        case BotSkill::normal:
            return "Normal";
        case BotSkill::hard:
            return "Hard";
    }
    // Reached only by a value outside the enumerators, for instance one made by a cast.
    return "Normal";
}

std::optional<BotSkill> parse(std::string_view text) {
    for (BotSkill skill : all) {
        const std::string_view n = name(skill);
        // Equal lengths keep the index below valid for both strings. "HARD" matches Hard, while
        // "hard " with a trailing space does not.
        if (n.size() != text.size()) continue;
        bool same = true;
        // tolower is undefined for negative values other than EOF, hence the casts to unsigned
        // char.
        for (std::size_t i = 0; i < n.size() && same; ++i)
            same = std::tolower(static_cast<unsigned char>(n[i])) ==
                   std::tolower(static_cast<unsigned char>(text[i]));
        if (same) return skill;
    }
    return std::nullopt;
}

BotSkill fromPrefs() {
    Prefs& prefs = Prefs::global();
    if (!prefs.hasKey(prefsKey)) return BotSkill::normal;
    const std::string stored = prefs.getString(prefsKey);
    if (std::optional<BotSkill> skill = parse(stored)) return *skill;
    log::warn("preferences: \"{}\" is \"{}\", not Easy, Normal or Hard; the bots play Normal", prefsKey,
              stored);
    return BotSkill::normal;
}

void toPrefs(BotSkill skill) {
    Prefs::global().setString(prefsKey, name(skill));
}

net::Value toValue(BotSkill skill) {
    return net::Value(name(skill));
}

BotSkill fromRoom(const net::ValueTable& properties) {
    const net::Value* value = properties.find(room_keys::botSkill);
    if (!value) return BotSkill::normal;
    // A property that is not a string skips parsing and ends in the warning below, like an unknown
    // word.
    if (const std::string* text = value->as<std::string>())
        if (std::optional<BotSkill> skill = parse(*text)) return *skill;
    log::warn("match: room property \"{}\" is {}, not Easy, Normal or Hard; the bots play Normal",
              room_keys::botSkill, net::toString(*value));
    return BotSkill::normal;
}

// Can be called at any time: with no engine, no client or no room joined, the answer is Normal.
BotSkill ofCurrentRoom() {
    if (!Engine::exists()) return BotSkill::normal;
    net::NetClient* client = Engine::current().subsystem<net::NetClient>();
    if (!client || !client->inRoom()) return BotSkill::normal;
    return fromRoom(client->roomProperties());
}

std::string label(BotSkill skill) {
    return std::string("Bots: ") + name(skill);
}

}  // namespace zt::bot_skill
