/*
 * Gives every Object a slot in one table and an id made of slot index and generation. Construction
 * reuses a freed slot or appends one; destruction empties it and raises the generation before
 * freeing it. resolve() returns the object only while the id's generation still matches.
 */
#include "platform/core/Object.h"

#include <cassert>
#include <vector>

namespace zt {
namespace {

struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
};

struct Registry {
    std::vector<Slot> slots{1};  // slot 0 stays empty so that a zero id is null
    std::vector<uint32_t> free;
    std::size_t live = 0;
};

Registry& registry() {
    static Registry r;
    return r;
}

}  // namespace

Object::Object() {
    Registry& r = registry();
    uint32_t index;
    if (!r.free.empty()) {
        index = r.free.back();
        r.free.pop_back();
    } else {
        index = static_cast<uint32_t>(r.slots.size());
        r.slots.emplace_back();
    }
    r.slots[index].object = this;
    _id = {index, r.slots[index].generation};
    ++r.live;
}

Object::~Object() {
    Registry& r = registry();
    Slot& slot = r.slots[_id.index];
    assert(slot.object == this);
    slot.object = nullptr;
    // Makes older ids stale: after the object with id {3, 1} dies, the next one in slot 3 gets {3,
    // 2}, and {3, 1} resolves to nullptr.
    ++slot.generation;
    r.free.push_back(_id.index);
    --r.live;
}

Object* Object::resolve(ObjectId id) {
    Registry& r = registry();
    if (id.index == 0 || id.index >= r.slots.size()) return nullptr;
    const Slot& slot = r.slots[id.index];
    return slot.generation == id.generation ? slot.object : nullptr;
}

std::size_t Object::liveCount() { return registry().live; }

}  // namespace zt
