/*
 * Keeps components sorted by _sequence and stores each one's position in its own _tickSlot entry,
 * so removal needs no search. That entry is -1 when absent, kPending while waiting for a walk to
 * end, and otherwise the index in _items. The outermost forEach() calls settle() to close holes
 * and admit waiting components.
 */
#include "platform/core/TickList.h"

#include <algorithm>

#include "platform/core/Component.h"

namespace zt {

namespace {
constexpr int32_t kPending = -2;
}  // namespace

void TickList::add(Component* component) {
    if (component->_tickSlot[_slot] != -1) return;
    if (_walking > 0) {
        component->_tickSlot[_slot] = kPending;
        _pending.push_back(component);
        return;
    }
    auto pos = std::upper_bound(_items.begin(), _items.end(), component,
                                [](const Component* a, const Component* b) {
                                    if (!b) return true;
                                    return a->_sequence < b->_sequence;
                                });
    const std::size_t index = static_cast<std::size_t>(pos - _items.begin());
    _items.insert(pos, component);
    reindex(index);
}

void TickList::remove(Component* component) {
    const int32_t slot = component->_tickSlot[_slot];
    if (slot == -1) return;
    component->_tickSlot[_slot] = -1;
    if (slot == kPending) {
        std::erase(_pending, component);
        return;
    }
    const auto index = static_cast<std::size_t>(slot);
    if (_walking > 0) {
        // Erasing here would shift later components under the running walk, so the entry is only
        // blanked.
        _items[index] = nullptr;
        ++_holes;
    } else {
        _items.erase(_items.begin() + static_cast<std::ptrdiff_t>(index));
        reindex(index);
    }
}

bool TickList::contains(const Component* component) const { return component->_tickSlot[_slot] != -1; }

void TickList::settle() {
    if (_holes > 0) {
        std::erase(_items, nullptr);
        _holes = 0;
        reindex(0);
    }
    if (!_pending.empty()) {
        std::vector<Component*> pending;
        pending.swap(_pending);
        for (Component* c : pending) {
            // add() ignores a component whose slot is not -1, so the pending mark must be cleared
            // first.
            c->_tickSlot[_slot] = -1;
            add(c);
        }
    }
}

void TickList::reindex(std::size_t from) {
    for (std::size_t i = from; i < _items.size(); ++i)
        if (_items[i]) _items[i]->_tickSlot[_slot] = static_cast<int32_t>(i);
}

}  // namespace zt
