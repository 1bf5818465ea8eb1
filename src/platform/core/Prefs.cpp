/*
 * Keeps user preferences as strings and floats in memory, backed by a JSON file. The constructor
 * loads the file, the getters and setters work on _values alone, and save writes the whole map
 * back. Setters raise _dirty on a real change, and the destructor saves only when it is raised. A
 * file that cannot be read as a whole is set aside, while a single unusable entry is merely
 * skipped.
 */
#include "platform/core/Prefs.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/core/BrowserStorage.h"
#include "platform/core/JsonFields.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/Utf8.h"

namespace zt {
namespace fs = std::filesystem;

namespace {
Prefs* gPrefs = nullptr;
constexpr int kFormatVersion = 1;
}  // namespace

void setGlobalPrefs(Prefs* prefs) {
    gPrefs = prefs;
}

Prefs& Prefs::global() {
    // Used until setGlobalPrefs gives an instance, and again after it is given null. Being static,
    // it keeps its values between calls.
    static Prefs memoryOnly;
    return gPrefs ? *gPrefs : memoryOnly;
}

Prefs::Prefs(fs::path file) : _file(std::move(file)) {
    if (!_file.empty()) load();
}

Prefs::~Prefs() {
    if (_dirty) save();
}

Result<Prefs::Values> Prefs::read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return Result<Values>::failure("cannot be opened");
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::json doc;
    try {
        // An empty file is not valid JSON, so it throws here and counts as unreadable.
        doc = nlohmann::json::parse(text.str());
    } catch (const nlohmann::json::exception& e) {
        return Result<Values>::failure(e.what());
    }
    // The reason goes into the warning about the whole file: the field and its problem alone.
    JsonFields fields([](std::string_view field, std::string_view problem) {
        return std::string(field) + " " + std::string(problem);
    });
    // find would refuse a non-object too, but under an empty field name; testing first makes the
    // reason read "the file must be an object".
    const nlohmann::json* stored =
        fields.isObject(doc, "the file") ? fields.find(doc, "", "values", JsonFields::required) : nullptr;
    if (!stored || !fields.isObject(*stored, "values")) return Result<Values>::failure(fields.error());
    Values values;
    for (const auto& [key, v] : stored->items()) {
        // Booleans, nulls, arrays and nested objects end in the warning. As save() writes from
        // _values alone, a skipped key is gone from the file after the next save.
        if (v.is_string()) values[key] = v.get<std::string>();
        // Checked as the float it is kept as: 1e39 is a finite double but an infinite float, which
        // the next save would write as null.
        else if (v.is_number() && std::isfinite(v.get<float>()))
            values[key] = v.get<float>();
        else
            log::warn("preferences: ignoring key '{}' of unexpected type in {}", utf8::escapedForLog(key),
                      file.string());
    }
    return values;
}

void Prefs::load() {
    std::error_code ec;
    // No file yet is the normal first run: the values stay empty and nothing is logged.
    if (!fs::exists(_file, ec)) return;
    Result<Values> values = read(_file);
    if (values) {
        _values = std::move(values).value();
        return;
    }
    // Keep the unreadable file for the user, under a name that does not clash with an earlier one.
    fs::path aside = _file;
    aside += ".corrupt";
    // Tries ".corrupt", then ".corrupt-2", ".corrupt-3" and so on until a name is free, since a
    // POSIX rename would replace an earlier copy.
    for (int n = 2; fs::exists(aside, ec); ++n) {
        aside = _file;
        aside += ".corrupt-" + std::to_string(n);
    }
    // Left in place, the file would be overwritten by the next save().
    fs::rename(_file, aside, ec);
    // The reason quotes the file where the parser stopped: whatever bytes were there.
    log::warn("preferences file {} is unreadable ({}); moved it to {} and started from defaults",
              _file.string(), utf8::escapedForLog(values.error(), 200), aside.string());
}

bool Prefs::save() {
    // Cleared up front; each failure below raises it again, so a later save or the destructor
    // retries.
    _dirty = false;
    if (_file.empty()) return true;
    nlohmann::json values = nlohmann::json::object();
    for (const auto& [key, v] : _values) {
        if (const auto* s = std::get_if<std::string>(&v))
            values[key] = *s;
        else
            values[key] = std::get<float>(v);
    }
    const nlohmann::json doc = {{"version", kFormatVersion}, {"values", values}};
    const std::string text = doc.dump(2) + "\n";

    std::error_code ec;
    fs::create_directories(_file.parent_path(), ec);
    // The temporary sits in the same directory because a rename cannot cross file systems.
    const fs::path temp = paths::temporarySibling(_file);
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) {
        log::warn("preferences: cannot write {}", temp.string());
        _dirty = true;
        return false;
    }
    // The order matters: fflush hands the stdio buffer to the system, then fsync pushes it to
    // disk. Renaming before that could leave an incomplete file under the real name after a crash.
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size() && std::fflush(f) == 0 &&
                         ::fsync(fileno(f)) == 0;
    std::fclose(f);
    if (!written) {
        log::warn("preferences: writing {} failed", temp.string());
        fs::remove(temp, ec);
        _dirty = true;
        return false;
    }
    // On POSIX the rename replaces the old file in one step, so a reader finds either the old
    // contents or the new, never a half-written file.
    fs::rename(temp, _file, ec);
    if (ec) {
        log::warn("preferences: cannot replace {}: {}", _file.string(), ec.message());
        fs::remove(temp, ec);
        _dirty = true;
        return false;
    }
    browser::flushStorage();
    return true;
}

bool Prefs::hasKey(const std::string& key) const {
    return _values.count(key) != 0;
}

// A key holding a float gives the default here; nothing is converted between the two types.
std::string Prefs::getString(const std::string& key, const std::string& defaultValue) const {
    auto it = _values.find(key);
    if (it == _values.end()) return defaultValue;
    if (const auto* s = std::get_if<std::string>(&it->second)) return *s;
    return defaultValue;
}

float Prefs::getFloat(const std::string& key, float defaultValue) const {
    auto it = _values.find(key);
    if (it == _values.end()) return defaultValue;
    if (const auto* f = std::get_if<float>(&it->second)) return *f;
    return defaultValue;
}

void Prefs::setString(const std::string& key, std::string value) {
    auto it = _values.find(key);
    // Storing an equal value again leaves _dirty alone and so causes no write. A key that held a
    // float is replaced, type included.
    if (it != _values.end() && std::holds_alternative<std::string>(it->second) &&
        std::get<std::string>(it->second) == value)
        return;
    _values[key] = std::move(value);
    _dirty = true;
}

void Prefs::setFloat(const std::string& key, float value) {
    // JSON has no infinity or NaN: the value would be saved as null, and read() would then skip
    // the key.
    if (!std::isfinite(value)) {
        log::warn("preferences: refusing to store a non-finite value for '{}'", key);
        return;
    }
    auto it = _values.find(key);
    if (it != _values.end() && std::holds_alternative<float>(it->second) &&
        std::get<float>(it->second) == value)
        return;
    _values[key] = value;
    _dirty = true;
}

void Prefs::deleteKey(const std::string& key) {
    if (_values.erase(key)) _dirty = true;
}

void Prefs::deleteAll() {
    // Tested before the clear, while it can still be seen whether anything was stored.
    if (!_values.empty()) _dirty = true;
    _values.clear();
}

}  // namespace zt
