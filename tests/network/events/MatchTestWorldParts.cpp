// The match test world's physics and rendering parts, shared with the match tests.
#include "match/MatchTestWorld.cpp"
