#pragma once
// The lobby's choice of how hard the bots fight: one button per level beside Play, the chosen one lit.
// The choice is kept in the preferences ("BotSkill") and a room's master writes it into the room when it
// joins (ZintarLauncher), so every member plays the master's level.
#include <array>

#include "match/BotSkill.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/ui/UiTypes.h"

namespace zt {

namespace ui {
class Image;
class Text;
}  // namespace ui

class BotSkillPicker : public Component {
  public:
    /// The buttons' backgrounds and labels, one per level in the order Easy, Normal, Hard.
    std::array<Handle<ui::Image>, 3> backgrounds;
    std::array<Handle<ui::Text>, 3> labels;
    /// The colours of the chosen level's button and label, and of the others.
    ui::Color chosenColour{1}, chosenTextColour{0, 0, 0, 1}, idleColour{0.5f}, idleTextColour{1};

    BotSkill chosen() const { return _chosen; }
    /// Picks a level: stores it and lights its button.
    void choose(BotSkill skill);

  protected:
    /// Shows the stored level (Normal when none, or when the stored text is not a level).
    void onCreate() override;

  private:
    void show();
    BotSkill _chosen = BotSkill::normal;
};

}  // namespace zt
