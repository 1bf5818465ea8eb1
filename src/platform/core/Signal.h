#pragma once
// A list of callbacks with stable ids, safe to change while it is being called.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

namespace zt {

using ConnectionId = uint64_t;

template <typename... Args>
class Signal {
public:
    using Slot = std::function<void(Args...)>;

    ConnectionId connect(Slot slot) {
        _slots.push_back({++_nextId, std::move(slot)});
        return _nextId;
    }
    void disconnect(ConnectionId id) {
        for (auto& entry : _slots)
            if (entry.id == id) entry.id = 0;  // removed after the current emit
        if (_emitting == 0) compact();
    }
    void clear() {
        for (auto& entry : _slots) entry.id = 0;
        if (_emitting == 0) compact();
    }
    bool empty() const {
        return std::none_of(_slots.begin(), _slots.end(), [](const Entry& e) { return e.id != 0; });
    }

    /// Calls every slot connected before the call started, in connection order. Slots added during the
    /// call wait for the next one; slots removed during the call are skipped.
    void emit(Args... args) {
        ++_emitting;
        const std::size_t count = _slots.size();
        for (std::size_t i = 0; i < count; ++i) {
            if (_slots[i].id == 0) continue;
            Slot slot = _slots[i].slot;  // a copy: the slot may disconnect itself
            slot(args...);
        }
        if (--_emitting == 0) compact();
    }

private:
    struct Entry {
        ConnectionId id;
        Slot slot;
    };
    void compact() {
        std::erase_if(_slots, [](const Entry& e) { return e.id == 0; });
    }
    std::vector<Entry> _slots;
    ConnectionId _nextId = 0;
    int _emitting = 0;
};

}  // namespace zt
