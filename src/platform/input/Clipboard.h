#pragma once
// The system's clipboard, for text a player shares (a room's code and link).
#include <string>

namespace zt::clipboard {

/// Puts `text` on the clipboard. False when there is none (no display, or the page may not write to
/// it); the caller says so to the player.
bool copy(const std::string& text);

}  // namespace zt::clipboard
