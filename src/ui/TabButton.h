#pragma once
// One tab of a tab bar: tapping it selects it in its group, which shows the page whose index among the
// group's pages equals this tab's index among its siblings.
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/ui/PointerEvents.h"

namespace zt {

namespace ui {
class Image;
}
class TabGroup;

class TabButton : public Component, public ui::PointerClickHandler {
  public:
    /// The group it belongs to (set on the template).
    Handle<TabGroup> tabGroup;
    /// The image on the tab's own object; set when the tab subscribes.
    Handle<ui::Image> background;

    void onPointerClick(ui::PointerEventData& event) override;
};

}  // namespace zt
