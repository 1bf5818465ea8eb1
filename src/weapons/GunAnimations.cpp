#include "weapons/GunAnimations.h"

#include <array>
#include <utility>

#include "platform/anim/models/CharacterModels.h"

namespace zt {

namespace {

// Each name is how one kind of gun is held: the clips of the fighter and of the first-person arms made
// for that gun model.
const std::array<std::pair<const char*, GunCategory>, 4>& table() {
    static const std::array<std::pair<const char*, GunCategory>, 4> t = {{
        {"rifle", GunCategory::assaultRifle},
        {"sniper", GunCategory::sniperRifle},
        {"smg", GunCategory::smg},
        {"shotgun", GunCategory::shotgun},
    }};
    return t;
}

}  // namespace

const std::vector<std::string>& GunAnimations::names() {
    static const std::vector<std::string> n = [] {
        std::vector<std::string> out;
        for (const auto& entry : table())
            out.emplace_back(entry.first);
        return out;
    }();
    return n;
}

AnimationSetPtr GunAnimations::get(const std::string& name, View view) {
    for (const auto& [key, category] : table())
        if (name == key)
            return view == View::firstPerson ? ArmsModel::animationSet(category)
                                             : FighterModel::animationSet(category);
    return nullptr;
}

}  // namespace zt
