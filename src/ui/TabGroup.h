#pragma once
// A tab bar that shows one page of a set at a time. The pages are the direct children of the group's
// own object; the tabs are the TabButtons found (active) under `buttonsParent` when the group is
// created, which must therefore not be one of the pages. A tab shows the page whose index among the
// pages equals the tab's own index among its siblings. Every time the group is enabled it returns to
// its first tab.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/ui/UiTypes.h"

namespace zt {

class TabButton;

class TabGroup : public Component {
  public:
    /// The subscribed tabs, sorted by their index among their siblings.
    std::vector<Handle<TabButton>> tabButtons;
    /// Background of the selected tab.
    ui::Color activeColor{1, 1, 1, 1};
    /// Background of the other tabs.
    ui::Color idleColor{0.6f, 0.6f, 0.6f, 1};
    /// The object whose active TabButtons (itself and its descendants) become the tabs.
    Handle<GameObject> buttonsParent;

    /// Adds a tab, paints it idle and keeps the list sorted by sibling index.
    void subscribe(TabButton* button);
    /// Selects a tab and shows its page; the selected tab again changes nothing.
    void onTabSelected(TabButton* button);
    /// No tab selected; every tab idle.
    void resetTabs();

    TabButton* selectedTab() const { return _selectedTab.get(); }

  protected:
    void onCreate() override;
    void onEnable() override;

  private:
    Handle<TabButton> _selectedTab;
};

}  // namespace zt
