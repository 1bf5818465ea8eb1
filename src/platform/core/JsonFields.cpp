/*
 * Turns untrusted JSON values into typed C++ ones and words what is wrong with the rest. A caller
 * looks a key up with find, then hands the value to the reader of the wanted type; a refusal goes
 * through fail, which stores one message in _error and yields false or an empty result. That
 * message stays for the life of the object, so one instance serves one document and its state is
 * checked at the end.
 */
#include "platform/core/JsonFields.h"

#include <fmt/format.h>

#include <cmath>
#include <nlohmann/json.hpp>

namespace zt {

using nlohmann::json;

// An infinite limit counts as no limit, so it is left out of the words. With min 0 and max 1 this
// gives "from 0 to 1", or "above 0 and at most 1" when exclusiveMin is set.
std::string NumberRange::describe() const {
    const bool low = std::isfinite(min), high = std::isfinite(max);
    if (low && high)
        return exclusiveMin ? fmt::format("above {} and at most {}", min, max)
                            : fmt::format("from {} to {}", min, max);
    if (low) return exclusiveMin ? fmt::format("above {}", min) : fmt::format("of at least {}", min);
    if (high) return fmt::format("of at most {}", max);
    return {};
}

// The lambda owns its copy of the source name, so the voice stays valid after the caller's string
// is gone.
JsonFields JsonFields::forFile(std::string source) {
    return JsonFields([source = std::move(source)](std::string_view field, std::string_view problem) {
        return fmt::format("{}: {}: {}", source, field, problem);
    });
}

bool JsonFields::fail(std::string_view field, std::string_view problem) {
    // The voice runs for the first problem only; later ones leave the stored message as it is.
    if (_error.empty()) _error = _voice(field, problem);
    if (_error.empty()) _error = fmt::format("{}: {}", field, problem);  // a voice must say something
    return false;
}

// The result points into the caller's object and is valid only while that object lives unchanged.
// A key whose value is JSON null counts as present. Null for an absent optional key leaves ok()
// true, which tells it from a real problem.
const json* JsonFields::find(const json& object, std::string_view path, std::string_view key, Need need) {
    if (!object.is_object()) {
        fail(path, "must be an object");
        return nullptr;
    }
    const auto it = object.find(key);
    if (it == object.end()) {
        if (need == required) fail(join(path, key), "missing");
        return nullptr;
    }
    return &*it;
}

bool JsonFields::onlyKeys(const json& object, std::string_view path,
                          std::initializer_list<std::string_view> known, std::string_view problem) {
    if (!isObject(object, path)) return false;
    // The default nlohmann object iterates in key order, so with unknown "b" and "a" the message
    // names "a", wherever they stand in the file.
    for (const auto& [key, value] : object.items()) {
        bool listed = false;
        for (std::string_view k : known)
            listed = listed || key == k;
        if (!listed) return fail(join(path, key), problem);
    }
    return true;
}

std::optional<std::string> JsonFields::text(const json& v, std::string_view field, bool allowEmpty) {
    if (!v.is_string()) {
        fail(field, "must be a string");
        return std::nullopt;
    }
    std::string s = v.get<std::string>();
    if (!allowEmpty && s.empty()) {
        fail(field, "must not be empty");
        return std::nullopt;
    }
    return s;
}

std::optional<bool> JsonFields::flag(const json& v, std::string_view field) {
    if (!v.is_boolean()) {
        fail(field, "must be true or false");
        return std::nullopt;
    }
    return v.get<bool>();
}

std::optional<float> JsonFields::number(const json& v, std::string_view field, const NumberRange& range) {
    const std::string described = range.describe();
    const auto refuse = [&] {
        fail(field, described.empty() ? std::string("must be a number") : "must be a number " + described);
        return std::nullopt;
    };
    if (!v.is_number()) return refuse();
    const double d = v.get<double>();
    // Checked before the cast, because converting a double beyond float's range is undefined: 1e39
    // stops here.
    if (!std::isfinite(d) || std::abs(d) > std::numeric_limits<float>::max()) return refuse();
    const float kept = static_cast<float>(d);
    if (!range.holds(kept)) return refuse();
    return kept;
}

std::optional<int64_t> JsonFields::wholeNumber(const json& v, std::string_view field, int64_t min,
                                               int64_t max) {
    // Limits are named when either differs from its default, and then both are printed.
    const bool bounded =
        min != std::numeric_limits<int64_t>::min() || max != std::numeric_limits<int64_t>::max();
    const auto refuse = [&] {
        fail(field, bounded ? fmt::format("must be a whole number from {} to {}", min, max)
                            : std::string("must be a whole number"));
        return std::nullopt;
    };
    // Judged by how the number was parsed, not by its value: 3 passes, while 3.0 is stored as
    // floating point and is refused.
    if (!v.is_number_integer()) {
        fail(field, "must be a whole number");
        return std::nullopt;
    }
    // Past int64 a JSON number is kept unsigned: above every max.
    if (v.is_number_unsigned() &&
        v.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
        return refuse();
    const int64_t n = v.get<int64_t>();
    if (n < min || n > max) return refuse();
    return n;
}

std::optional<std::vector<std::string>> JsonFields::texts(const json& v, std::string_view field) {
    const auto refuse = [&] {
        fail(field, "must be an array of strings");
        return std::nullopt;
    };
    if (!v.is_array()) return refuse();
    std::vector<std::string> out;
    out.reserve(v.size());
    for (const json& item : v) {
        // One wrong element refuses the whole array. An empty array is accepted and gives an empty
        // vector, not an empty optional.
        if (!item.is_string()) return refuse();
        out.push_back(item.get<std::string>());
    }
    return out;
}

bool JsonFields::isObject(const json& v, std::string_view field) {
    return v.is_object() || fail(field, "must be an object");
}

bool JsonFields::isArray(const json& v, std::string_view field) {
    return v.is_array() || fail(field, "must be an array");
}

std::string JsonFields::join(std::string_view path, std::string_view key) {
    return path.empty() ? std::string(key) : fmt::format("{}.{}", path, key);
}

std::string JsonFields::item(std::string_view path, std::size_t index) {
    return fmt::format("{}[{}]", path, index);
}

}  // namespace zt
