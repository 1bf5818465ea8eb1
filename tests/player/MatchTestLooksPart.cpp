// The match test world's rendering side, shared with the match tests (kept apart from the physics side).
#include "match/MatchTestLooks.cpp"
