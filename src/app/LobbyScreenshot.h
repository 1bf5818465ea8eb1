#pragma once
namespace zt::app {

class Args;

/// `zintar --screenshot FILE.png [--frames N]` without a map: the lobby as a new player first sees it,
/// drawn in a real window after N frames of the virtual clock. It runs the real first start, so it also
/// writes the first-run preferences (nickname, look settings) to the preferences file.
int lobbyScreenshot(const Args& args);

}  // namespace zt::app
