#pragma once
// The typed values that travel in network messages: event contents, room and member properties,
// observed-stream records and remote-call arguments. Each value keeps its exact type across the wire
// (an int stays an int, a float stays a float), so receivers can check the layout they expect.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace zt::net {

/// A 3D vector of three 32-bit floats, in the order x, y, z.
struct Vec3 {
    float x = 0;
    float y = 0;
    float z = 0;
    friend bool operator==(const Vec3&, const Vec3&) = default;
};

class Value;

/// An ordered array of values, each element carrying its own type.
using ValueArray = std::vector<Value>;

/// A table of string keys to values. Entries are kept sorted by key, so two equal tables encode to the
/// same bytes and lookups are a binary search.
class ValueTable {
  public:
    using Entry = std::pair<std::string, Value>;
    using const_iterator = const Entry*;

    ValueTable() = default;
    ValueTable(std::initializer_list<Entry> entries);

    /// The value under `key`, or nullptr.
    const Value* find(std::string_view key) const;
    bool contains(std::string_view key) const { return find(key) != nullptr; }
    /// Inserts or replaces.
    void set(std::string key, Value value);
    /// Returns true when the key was present.
    bool erase(std::string_view key);
    /// Applies `changes` on top of this table: each key takes the new value; a nil value removes it.
    void merge(const ValueTable& changes);

    // Defined below, once Value is complete.
    std::size_t size() const;
    bool empty() const;
    const_iterator begin() const;
    const_iterator end() const;

    friend bool operator==(const ValueTable& a, const ValueTable& b);

  private:
    std::vector<Entry> _entries;
};

enum class ValueType : uint8_t { nil, boolean, byte, int32, float32, float64, string, vec3, array, table };

std::string_view toString(ValueType type);

/// One typed value. Construct from the C++ type that names the wire type: `Value(5)` is an int,
/// `Value(5.0f)` a float, `Value(5.0)` a double, `Value::byte(5)` a byte, `Value()` nil (nothing).
class Value {
  public:
    Value() = default;
    // Out of line: the recursive variant's copy, move and compare are large, and every file that
    // handles values would otherwise compile its own.
    Value(const Value& other);
    Value(Value&& other) noexcept;
    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept;
    ~Value();
    Value(bool b) : _data(b) {}
    Value(int32_t i) : _data(i) {}
    Value(float f) : _data(f) {}
    Value(double d) : _data(d) {}
    Value(std::string s) : _data(std::move(s)) {}
    Value(const char* s) : _data(std::string(s)) {}
    Value(std::string_view s) : _data(std::string(s)) {}
    Value(Vec3 v) : _data(v) {}
    Value(ValueArray a) : _data(std::move(a)) {}
    Value(ValueTable t) : _data(std::move(t)) {}
    static Value byte(uint8_t b) {
        Value v;
        v._data = b;
        return v;
    }
    // Other integer widths would silently change type on the wire: convert explicitly.
    Value(int64_t) = delete;
    Value(uint32_t) = delete;
    Value(uint64_t) = delete;
    Value(uint8_t) = delete;  // use Value::byte
    Value(char) = delete;

    ValueType type() const { return static_cast<ValueType>(_data.index()); }
    bool isNil() const { return type() == ValueType::nil; }

    /// The held value when it has exactly type T, else nullptr. T is one of bool, uint8_t, int32_t,
    /// float, double, std::string, Vec3, ValueArray, ValueTable.
    template <typename T>
    const T* as() const {
        return std::get_if<T>(&_data);
    }
    template <typename T>
    T* as() {
        return std::get_if<T>(&_data);
    }

    /// Calls `f` with the held alternative (std::monostate for nil).
    template <typename F>
    decltype(auto) visit(F&& f) const {
        return std::visit(std::forward<F>(f), _data);
    }

    friend bool operator==(const Value& a, const Value& b);

  private:
    std::variant<std::monostate, bool, uint8_t, int32_t, float, double, std::string, Vec3, ValueArray,
                 ValueTable>
        _data;
};

inline std::size_t ValueTable::size() const {
    return _entries.size();
}
inline bool ValueTable::empty() const {
    return _entries.empty();
}
inline ValueTable::const_iterator ValueTable::begin() const {
    return _entries.data();
}
inline ValueTable::const_iterator ValueTable::end() const {
    return _entries.data() + _entries.size();
}

/// A short human-readable form for log lines: 5, 2.5f, "text", (1, 2, 3), [..], {key: ..}. Long
/// contents are cut.
std::string toString(const Value& value);

}  // namespace zt::net
