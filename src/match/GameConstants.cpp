/*
 * Defines the tables the class only declares; colours and names are matched by team index, so both
 * must keep the same order, with entry 0 for Blue.
 */
#include "match/GameConstants.h"

namespace zt {

const std::array<glm::vec4, 2> GameConstants::teamColors = {glm::vec4(0, 0.5f, 1, 1), glm::vec4(1, 0.25f, 0.25f, 1)};
const std::array<std::string, 2> GameConstants::teamName = {"Blue", "Red"};
const glm::vec4 GameConstants::neutralColor = {0, 1, 0, 1};
const std::array<std::string, 9> GameConstants::casualNames = {"Tornik", "Vaskel", "Drumo",  "Brisk", "Orvo",
                                                               "Kill3r", "Quarn",  "Snip3r", "Zembo"};
const std::array<int, 2> GameConstants::mapBuildIndices = {1, 2};

}  // namespace zt
