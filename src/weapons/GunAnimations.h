#pragma once
// The guns' animation sets: how a fighter holds, fires and reloads each kind of gun, seen from the
// first person (arms) and on a third-person body. A set replaces clips of the fighter's animator by
// clip name; clips it does not name fall back to the controller's own.
#include <string>
#include <vector>

#include "platform/anim/AnimatorController.h"

namespace zt {

class GunAnimations {
  public:
    enum class View { firstPerson, thirdPerson };
    /// The names the catalogue may use.
    static const std::vector<std::string>& names();
    /// The set of that name for that view (built once), or null for an unknown name.
    static AnimationSetPtr get(const std::string& name, View view);
};

}  // namespace zt
