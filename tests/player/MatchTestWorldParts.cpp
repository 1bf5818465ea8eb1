// The match test world's physics side, shared with the match tests (the autopilot plays in it).
#include "match/MatchTestWorld.cpp"
