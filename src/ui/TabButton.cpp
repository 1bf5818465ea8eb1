/*
 * Hands a click on the tab to its group, if any.
 */
#include "ui/TabButton.h"

#include "ui/TabGroup.h"

namespace zt {

void TabButton::onPointerClick(ui::PointerEventData& /*event*/) {
    if (TabGroup* group = tabGroup.get()) group->onTabSelected(this);
}

}  // namespace zt
