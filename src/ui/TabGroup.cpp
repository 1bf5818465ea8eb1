/*
 * Keeps a row of tabs and the group's child pages in step, so that one selected tab is bright and
 * its page is the active child. Creation collects and sorts the tabs; enabling clears everything
 * and then selects the first one, so it relies on the list built before it.
 */
#include "ui/TabGroup.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/ui/Image.h"
#include "ui/TabButton.h"

namespace zt {

namespace {

int siblingIndexOf(const Handle<TabButton>& tab) {
    const TabButton* button = tab.get();
    // A handle that no longer resolves sorts ahead of the live tabs.
    return button ? button->gameObject()->siblingIndex() : -1;
}

}  // namespace

void TabGroup::onCreate() {
    GameObject* parent = buttonsParent.get();
    if (!parent) return;
    for (TabButton* button : parent->getComponentsInChildren<TabButton>())
        if (button->enabled()) subscribe(button);
}

void TabGroup::subscribe(TabButton* button) {
    if (!button) return;
    tabButtons.emplace_back(button);
    button->background = button->gameObject()->getComponent<ui::Image>();
    if (ui::Image* image = button->background.get()) image->color(idleColor);
    // Tabs with equal sibling indices, possible under different parents, keep the order in which
    // they subscribed.
    std::stable_sort(tabButtons.begin(), tabButtons.end(),
                     [](const Handle<TabButton>& a, const Handle<TabButton>& b) {
                         return siblingIndexOf(a) < siblingIndexOf(b);
                     });
}

void TabGroup::onEnable() {
    GameObject* self = gameObject();
    for (std::size_t i = 0; i < self->childCount(); ++i)
        self->child(i)->setActive(false);
    // Must come before the selection below: with the old tab still recorded, onTabSelected() would
    // return early and leave the pages just hidden inactive.
    resetTabs();
    if (tabButtons.empty()) {
        log::warn("tab group '{}' has no tabs", self->name());
        return;
    }
    onTabSelected(tabButtons.front().get());
}

void TabGroup::resetTabs() {
    _selectedTab.reset();
    for (const Handle<TabButton>& tab : tabButtons)
        if (TabButton* button = tab.get())
            if (ui::Image* image = button->background.get()) image->color(idleColor);
}

void TabGroup::onTabSelected(TabButton* button) {
    if (!button || _selectedTab.get() == button) return;
    resetTabs();
    _selectedTab = button;
    if (ui::Image* image = button->background.get()) image->color(activeColor);
    // The tab with sibling index 2 activates child 2; an index past the last child leaves no page
    // active.
    const int index = button->gameObject()->siblingIndex();
    GameObject* self = gameObject();
    for (std::size_t j = 0; j < self->childCount(); ++j)
        self->child(j)->setActive(static_cast<int>(j) == index);
}

}  // namespace zt
