#pragma once
// The player's settings. For now only the global input pause: menus, the weapon selection and the end
// of a match freeze the local player's input, look and movement with it. The flag itself lives in the
// match layer (InputPause), which writes it without reaching up here.
#include "match/InputPause.h"
#include "platform/core/Component.h"

namespace zt {

class SettingsManager : public Component {
  public:
    static inline bool& pauseInput = InputPause::paused;
};

}  // namespace zt
