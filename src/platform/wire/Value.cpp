/*
 * Keeps string-keyed tables sorted and turns values into short log text. Every table lookup or
 * change goes through one binary search that finds where a key is or belongs, so the order holds
 * without a sorting pass. Log text is built by recursion into one shared string whose length
 * doubles as the stop signal: the recursion quits once it passes the limit, and the outer call
 * trims the overshoot.
 */
#include "platform/wire/Value.h"

#include <fmt/format.h>

#include <algorithm>
#include <type_traits>

namespace zt::net {

namespace {

// Gives the first entry whose key is not less than the one sought, or the end, so callers must
// still compare keys: "b" sought among "a" and "c" lands on "c".
auto lowerBound(const std::vector<ValueTable::Entry>& entries, std::string_view key) {
    return std::lower_bound(entries.begin(), entries.end(), key,
                            [](const ValueTable::Entry& e, std::string_view k) { return e.first < k; });
}

constexpr std::size_t kMaxLogLength = 200;

void appendTo(std::string& out, const Value& value, int depth) {
    // The test is strict: text of exactly 200 characters may still grow, so a length over the
    // limit proves that something has to be cut.
    if (out.size() > kMaxLogLength) return;
    value.visit([&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
            out += "nil";
        } else if constexpr (std::is_same_v<T, bool>) {
            out += v ? "true" : "false";
        } else if constexpr (std::is_same_v<T, uint8_t>) {
            out += fmt::format("{}b", v);
        } else if constexpr (std::is_same_v<T, int32_t>) {
            out += fmt::format("{}", v);
        } else if constexpr (std::is_same_v<T, float>) {
            out += fmt::format("{}f", v);
        } else if constexpr (std::is_same_v<T, double>) {
            out += fmt::format("{}d", v);
        } else if constexpr (std::is_same_v<T, std::string>) {
            // Strings come from other members: keep control characters out of the log.
            out += '"';
            // A longer string gives 200 characters plus two quotes, 202 in all, so toString still
            // marks it as cut. Without the cast, a signed char from 0x80 up would be negative and
            // turn into '?'.
            for (char c : v.substr(0, kMaxLogLength))
                out += (static_cast<unsigned char>(c) < 0x20 ? '?' : c);
            out += '"';
        } else if constexpr (std::is_same_v<T, Vec3>) {
            out += fmt::format("({}, {}, {})", v.x, v.y, v.z);
        } else if constexpr (std::is_same_v<T, ValueArray>) {
            // The outermost value has depth 0, so five nested levels are written out and an array
            // in the sixth becomes [..].
            if (depth > 4) {
                out += "[..]";
                return;
            }
            out += '[';
            bool first = true;
            for (const Value& element : v) {
                if (!first) out += ", ";
                first = false;
                appendTo(out, element, depth + 1);
                if (out.size() > kMaxLogLength) break;
            }
            out += ']';
        } else {
            static_assert(std::is_same_v<T, ValueTable>);
            if (depth > 4) {
                out += "{..}";
                return;
            }
            out += '{';
            bool first = true;
            for (const auto& [key, element] : v) {
                if (!first) out += ", ";
                first = false;
                // Wrapping the key in a Value sends it through the string branch, with the same
                // quotes and masking: {"hp": 5}.
                appendTo(out, Value(key), depth + 1);
                out += ": ";
                appendTo(out, element, depth + 1);
                if (out.size() > kMaxLogLength) break;
            }
            out += '}';
        }
    });
}

}  // namespace

Value::Value(const Value& other) = default;
Value::Value(Value&& other) noexcept = default;
Value& Value::operator=(const Value& other) = default;
Value& Value::operator=(Value&& other) noexcept = default;
Value::~Value() = default;

// The held types must match too: an int 5 and a float 5 are unequal.
bool operator==(const Value& a, const Value& b) {
    return a._data == b._data;
}

ValueTable::ValueTable(std::initializer_list<Entry> entries) {
    // Going through set sorts the list and lets a later duplicate win: b=1, a=2, b=3 becomes a=2,
    // b=3.
    for (const Entry& e : entries)
        set(e.first, e.second);
}

// The pointer leads into the vector, so a later set, erase or merge can invalidate it.
const Value* ValueTable::find(std::string_view key) const {
    auto it = lowerBound(_entries, key);
    return it != _entries.end() && it->first == key ? &it->second : nullptr;
}

void ValueTable::set(std::string key, Value value) {
    auto it = lowerBound(_entries, key);
    if (it != _entries.end() && it->first == key) {
        // lowerBound returns a const iterator, which cannot be assigned through; its index reaches
        // the same entry for writing.
        _entries[static_cast<std::size_t>(it - _entries.begin())].second = std::move(value);
    } else {
        _entries.emplace(it, std::move(key), std::move(value));
    }
}

bool ValueTable::erase(std::string_view key) {
    auto it = lowerBound(_entries, key);
    if (it == _entries.end() || it->first != key) return false;
    _entries.erase(it);
    return true;
}

// The merge is shallow: a nested table in the changes replaces the old one whole. Nil means
// removal only here; set stores a nil like any other value.
void ValueTable::merge(const ValueTable& changes) {
    for (const auto& [key, value] : changes) {
        if (value.isNil()) {
            erase(key);
        } else {
            set(key, value);
        }
    }
}

bool operator==(const ValueTable& a, const ValueTable& b) {
    return a._entries == b._entries;
}

std::string_view toString(ValueType type) {
    switch (type) {
        case ValueType::nil:
            return "nil";
        case ValueType::boolean:
            return "bool";
        case ValueType::byte:
            return "byte";
        case ValueType::int32:
            return "int";
        case ValueType::float32:
            return "float";
        case ValueType::float64:
            return "double";
        case ValueType::string:
            return "string";
        case ValueType::vec3:
            return "vector";
        case ValueType::array:
            return "array";
        case ValueType::table:
            return "table";
    }
    return "?";
}

std::string toString(const Value& value) {
    std::string out;
    appendTo(out, value, 0);
    if (out.size() > kMaxLogLength) {
        out.resize(kMaxLogLength);
        out += "...";
    }
    return out;
}

}  // namespace zt::net
