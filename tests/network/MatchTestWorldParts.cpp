// The match test world's physics side, shared with the match tests.
#include "match/MatchTestWorld.cpp"
