#pragma once
// Marks a match-scene control that makes no sense once the match is over (the hold-to-show scoreboard
// button): the end of the match hides its object together with the modal panels.
#include "match/MatchInterfaces.h"
#include "platform/core/Component.h"

namespace zt::app {

class HiddenAtMatchEnd : public Component, public MatchPanel {};

}  // namespace zt::app
