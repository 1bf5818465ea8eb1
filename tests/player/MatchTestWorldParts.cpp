// The match test world's physics and rendering parts, shared with the match tests (the autopilot plays
// in it).
#include "match/MatchTestWorld.cpp"
