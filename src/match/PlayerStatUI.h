#pragma once
// A scoreboard row's on-screen element: nickname, kills and deaths.
#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace zt {

namespace ui {
class Text;
}

class PlayerStatUI : public Component {
  public:
    /// The row colour of the local player's own row.
    static constexpr glm::vec4 playerColor{1.0f, 235.0f / 255.0f, 4.0f / 255.0f, 1.0f};

    Handle<ui::Text> nickname;
    Handle<ui::Text> kills;
    Handle<ui::Text> deaths;

    bool isPlayer() const { return _isPlayer; }
    /// Stores the value and colours the three texts yellow, whatever the value (only the local
    /// player's row is ever written).
    void isPlayer(bool value);

  private:
    bool _isPlayer = false;
};

}  // namespace zt
