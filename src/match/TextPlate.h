#pragma once
// A dark plate behind the texts of one HUD line (a kill line, a join line): as wide as their glyphs with
// a margin, not the line's whole box, so coloured names read over a bright sky or a red sunset alike
// while the plate covers as little of the view as it can. The component sits on the plate's image, a
// child of the line drawn before the texts; it fits the plate to its siblings' texts every frame, since
// the texts change after the line is made.
#include "platform/core/Component.h"

namespace zt {

class TextPlate : public Component {
  public:
    /// Margin around the glyphs, left and right, in the line's units.
    float padding = 14;

  protected:
    void onFrame() override;
    void onEnable() override { onFrame(); }
};

}  // namespace zt
