#pragma once
// Identity for scene objects and components, and handles that know when their target is gone.
//
// Every GameObject and Component takes a slot in one process-wide registry when it is constructed and
// gives it back when it is deleted. The slot's generation grows on every release, so an ObjectId (slot
// index + generation) never resolves to a later occupant of the same slot. A Handle<T> is such an id
// with a type: it resolves to the object while it exists and to nullptr once it was destroyed. All of
// this runs on the main thread only.
#include <cstdint>
#include <functional>

namespace zt {

struct ObjectId {
    uint32_t index = 0;  ///< 0 is never a live slot: a default id is null.
    uint32_t generation = 0;
    friend bool operator==(ObjectId, ObjectId) = default;
    explicit operator bool() const { return index != 0; }
};

class Object {
  public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    ObjectId id() const { return _id; }

    /// The live object behind an id, or nullptr when it was destroyed (or never existed).
    static Object* resolve(ObjectId id);
    /// Number of live objects (diagnostics and leak tests).
    static std::size_t liveCount();

  protected:
    Object();

  private:
    ObjectId _id;
};

/// A non-owning, generation-checked reference. Converts to false once the target is destroyed, even
/// after its slot was reused. Cheap to copy (8 bytes); compare by identity.
template <typename T>
class Handle {
  public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* object) : _id(object ? static_cast<const Object*>(object)->id() : ObjectId{}) {}

    /// The target, or nullptr when it no longer exists.
    T* get() const {
        Object* object = Object::resolve(_id);
        return object ? static_cast<T*>(object) : nullptr;
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    /// True when the handle was set to an object at some point (whether or not it still exists).
    bool wasSet() const { return static_cast<bool>(_id); }

    ObjectId id() const { return _id; }
    void reset() { _id = {}; }

    friend bool operator==(const Handle& a, const Handle& b) { return a._id == b._id; }
    friend bool operator==(const Handle& a, const T* b) { return a.get() == b; }

  private:
    ObjectId _id;
};

}  // namespace zt

template <>
struct std::hash<zt::ObjectId> {
    std::size_t operator()(zt::ObjectId id) const noexcept {
        // Both halves in 64 bits first: std::size_t is 32 bits wide on WebAssembly.
        return std::hash<std::uint64_t>{}((static_cast<std::uint64_t>(id.generation) << 32) ^ id.index);
    }
};
