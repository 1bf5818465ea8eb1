/*
 * Parses a tuning text once, then lets callers overwrite their built-in values one at a time with
 * what the text holds. The constructor leaves _root null when there is no usable object, and since
 * number() and flag() reach their values through find() and group(), that null alone makes later
 * reads keep what they have. A value that is found passes through checkNumber() or checkFlag(),
 * which judge it without logging, and the caller's variable is written only on success.
 */
#include "match/TuningReader.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/core/Log.h"

namespace zt {

namespace {

std::string fieldName(std::string_view group, std::string_view key) {
    return group.empty() ? std::string(key) : fmt::format("{}.{}", group, key);
}

}  // namespace

TuningReader::TuningReader(std::string_view what, std::string_view source, const Result<std::string>& text)
    : _what(what), _source(source) {
    if (!text) {
        warn(text.error() + "; using the built-in values");
        return;
    }
    // The last argument turns exceptions off: malformed text comes back as a discarded value,
    // which the next test treats like a top-level array or number.
    nlohmann::json root = nlohmann::json::parse(text.value(), nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        warn("not a JSON object; using the built-in values");
        return;
    }
    _root = std::make_unique<nlohmann::json>(std::move(root));
}

TuningReader::TuningReader(std::string_view what, std::string_view source, const std::string& text)
    : TuningReader(what, source, Result<std::string>(text)) {}

// Defined here because the header only forward-declares the JSON type, and unique_ptr needs the
// complete type to delete it.
TuningReader::~TuningReader() = default;

Result<std::string> TuningReader::readFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) return Result<std::string>::failure("cannot be read");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void TuningReader::warn(std::string_view message) const {
    log::warn("{} {}: {}", _what, _source, message);
}

const nlohmann::json* TuningReader::group(std::string_view name) {
    if (!_root) return nullptr;
    // The pointers returned here and by find() point into _root and stay valid as long as the
    // reader lives.
    if (name.empty()) return _root.get();
    auto it = _root->find(name);
    if (it == _root->end()) return nullptr;
    if (!it->is_object()) {
        // Several keys may be read from one group, and each read comes through here; remembering
        // the name keeps the warning to one line.
        if (std::find(_reportedGroups.begin(), _reportedGroups.end(), name) == _reportedGroups.end()) {
            warn(fmt::format("'{}' is not an object; keeping its built-in values", name));
            _reportedGroups.emplace_back(name);
        }
        return nullptr;
    }
    return &*it;
}

const nlohmann::json* TuningReader::find(std::string_view groupName, std::string_view key) {
    const nlohmann::json* scope = group(groupName);
    if (!scope) return nullptr;
    auto it = scope->find(key);
    // A key set to JSON null is still found, so it fails the type check and is logged, unlike an
    // absent key.
    return it == scope->end() ? nullptr : &*it;
}

Result<float> TuningReader::checkNumber(const nlohmann::json& v, const std::string& field, float min,
                                        float max, bool exclusiveMin) {
    if (!v.is_number()) return Result<float>::failure(field + " is not a number");
    // Range-checked before it is narrowed: a number beyond what a float holds has no float value.
    const double read = v.get<double>();
    const bool fits = std::abs(read) <= std::numeric_limits<float>::max();
    // 1e39 is beyond a float, so 0 takes its place here; fits must be tested below as well, or
    // that 0 could pass a range that includes zero.
    const float narrowed = fits ? static_cast<float>(read) : 0.0f;
    // Bounds are compared after narrowing so that a limit matches its own decimal text: 0.1 read
    // as a double is slightly below 0.1f and would fail a minimum of 0.1f.
    const bool low = exclusiveMin ? !(narrowed > min) : !(narrowed >= min);
    if (!fits || low || !(narrowed <= max)) {
        const std::string shown = fits ? fmt::format("{}", narrowed) : fmt::format("{}", read);
        return Result<float>::failure(fmt::format("{} = {} is out of range", field, shown));
    }
    return narrowed;
}

Result<bool> TuningReader::checkFlag(const nlohmann::json& v, const std::string& field) {
    if (!v.is_boolean()) return Result<bool>::failure(field + " is not true or false");
    return v.get<bool>();
}

void TuningReader::number(std::string_view groupName, std::string_view key, float& value, float min,
                          float max, bool exclusiveMin) {
    const nlohmann::json* v = find(groupName, key);
    if (!v) return;
    const Result<float> checked = checkNumber(*v, fieldName(groupName, key), min, max, exclusiveMin);
    if (checked)
        value = checked.value();
    else
        warn(fmt::format("{}; keeping {}", checked.error(), value));
}

void TuningReader::flag(std::string_view groupName, std::string_view key, bool& value) {
    const nlohmann::json* v = find(groupName, key);
    if (!v) return;
    const Result<bool> checked = checkFlag(*v, fieldName(groupName, key));
    if (checked)
        value = checked.value();
    else
        warn(fmt::format("{}; keeping {}", checked.error(), value));
}

}  // namespace zt
