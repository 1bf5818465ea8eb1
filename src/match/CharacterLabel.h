#pragma once
// What a fighter's floating label (nickname and health bar above a third-person body) is told when the
// fighter's team or nickname is written. The label lives above the match layer; it implements this and
// the fighter finds it on its own scene object by this type.
#include <string>

namespace zt {

class CharacterLabel {
  public:
    virtual ~CharacterLabel() = default;
    virtual void setTeam(int team) = 0;
    virtual void setNickname(const std::string& nickname) = 0;
};

}  // namespace zt
