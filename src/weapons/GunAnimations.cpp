#include "weapons/GunAnimations.h"

#include <algorithm>
#include <map>

namespace zt {

const std::vector<std::string>& GunAnimations::names() {
    static const std::vector<std::string> n = {"rifle", "sniper", "smg", "shotgun"};
    return n;
}

AnimationSetPtr GunAnimations::get(const std::string& name, View view) {
    const auto& known = names();
    if (std::find(known.begin(), known.end(), name) == known.end()) return nullptr;
    static std::map<std::pair<std::string, View>, AnimationSetPtr> cache;
    AnimationSetPtr& set = cache[{name, view}];
    if (!set) set = std::make_shared<const AnimationSet>(name + (view == View::firstPerson ? ".fp" : ".tp"));
    return set;
}

}  // namespace zt
