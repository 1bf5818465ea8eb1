#pragma once
// The lobby's screen for playing with friends (network/lobby/FriendsRoom.h holds what it does): the
// join-by-code field, and the private room's own lobby with its code, a copy button, the link, who is
// in it (the host may remove anyone), the lines about arrivals and departures, Start and Leave.
namespace zt::app {

class FriendsScreen;

/// Builds the screen, hidden, on its own canvas above the main menu.
FriendsScreen* buildFriendsScreen();
/// Shows it: on the join-by-code field (`join`), or on the private room being made.
void openFriendsScreen(bool join);

}  // namespace zt::app
