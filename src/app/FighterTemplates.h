#pragma once
#include "app/GameScenes.h"

namespace zt::app {

/// Defines the game's fighter templates: the local player, the bot and the copy of a remote fighter.
FighterTemplates defineFighterTemplates();

}  // namespace zt::app
