#pragma once
// An ordered list of components that receive one kind of tick. Order is creation order. The list may be
// changed while it is being walked: removals leave a hole that is skipped, additions wait until the walk
// ends, so a component added during a pass is never ticked in that pass.
#include <cstdint>
#include <vector>

namespace zt {

class Component;

class TickList {
public:
    explicit TickList(int slot) : _slot(slot) {}
    void add(Component* component);
    void remove(Component* component);
    bool contains(const Component* component) const;
    /// Calls `tick` on each member in order.
    template <typename F>
    void forEach(F&& tick) {
        ++_walking;
        const std::size_t count = _items.size();
        for (std::size_t i = 0; i < count; ++i)
            if (Component* c = _items[i]) tick(c);
        if (--_walking == 0) settle();
    }
    std::size_t size() const { return _items.size() - _holes + _pending.size(); }

private:
    void settle();
    void reindex(std::size_t from);
    int _slot;
    int _walking = 0;
    std::size_t _holes = 0;
    std::vector<Component*> _items;
    std::vector<Component*> _pending;
};

}  // namespace zt
