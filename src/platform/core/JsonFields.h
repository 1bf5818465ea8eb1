#pragma once
// Reading the typed fields of JSON objects that come from outside (content files, settings files): a
// field that is missing, of the wrong type or out of range is a message naming the field, worded the
// same in every file ("must be true or false", "must be a whole number from 1 to 1000000"). The
// first problem is kept, so a file with several shows them one at a time as the user fixes them.
//
// How a problem reads in full is the file's voice (a content file says "maps/t.json: blocks[0].size:
// must be an array of 3 numbers", the server's config "server config x.json: port must be a whole
// number"); what a problem costs (the file refused, or a built-in value kept) is the caller's choice.
//
//   JsonFields fields = JsonFields::forFile(source);
//   const nlohmann::json* name = fields.find(root, "", "name", JsonFields::required);
//   std::optional<std::string> text = name ? fields.text(*name, "name") : std::nullopt;
//   if (!fields.ok()) return Result<Map>::failure(fields.error());
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zt {

/// The numbers a field accepts, and how a message names them ("from 0 to 1", "above 0").
struct NumberRange {
    double min = -std::numeric_limits<double>::infinity();
    double max = std::numeric_limits<double>::infinity();
    bool exclusiveMin = false;

    bool holds(double v) const { return (exclusiveMin ? v > min : v >= min) && v <= max; }
    /// "" for every finite number.
    std::string describe() const;
};

class JsonFields {
  public:
    /// The full message of a problem: the field's path ("blocks[0].size") and what is wrong with it
    /// ("must be an array of 3 numbers").
    using Voice = std::function<std::string(std::string_view field, std::string_view problem)>;
    enum Need { optional, required };

    explicit JsonFields(Voice voice) : _voice(std::move(voice)) {}
    /// Messages of the form "<source>: <field>: <problem>".
    static JsonFields forFile(std::string source);

    bool ok() const { return _error.empty(); }
    /// The first problem found, in the file's voice; empty while ok().
    const std::string& error() const { return _error; }
    /// Keeps the problem when it is the first; always false, so a check can `return fail(...)`.
    bool fail(std::string_view field, std::string_view problem);

    /// `key` of `object` (at `path`), or null when it is not there: a problem ("missing") when `need`
    /// is required, and also when `object` is not an object at all.
    const nlohmann::json* find(const nlohmann::json& object, std::string_view path, std::string_view key,
                               Need need = optional);
    /// Whether every key of `object` (at `path`) is one of `known`; the first other is a problem.
    bool onlyKeys(const nlohmann::json& object, std::string_view path,
                  std::initializer_list<std::string_view> known, std::string_view problem = "unknown field");

    /// The value of each kind, or nothing after keeping the problem of `field`.
    std::optional<std::string> text(const nlohmann::json& v, std::string_view field, bool allowEmpty = true);
    std::optional<bool> flag(const nlohmann::json& v, std::string_view field);
    /// A finite number in `range`, checked as the float it is kept as: 1e-50 is above 0, its float not.
    std::optional<float> number(const nlohmann::json& v, std::string_view field,
                                const NumberRange& range = {});
    std::optional<int64_t> wholeNumber(const nlohmann::json& v, std::string_view field,
                                       int64_t min = std::numeric_limits<int64_t>::min(),
                                       int64_t max = std::numeric_limits<int64_t>::max());
    std::optional<std::vector<std::string>> texts(const nlohmann::json& v, std::string_view field);
    /// Whether `v` is an object (an array); a problem when it is not.
    bool isObject(const nlohmann::json& v, std::string_view field);
    bool isArray(const nlohmann::json& v, std::string_view field);

    /// "a.b" ("b" at the top level) and "a[2]": the paths messages name.
    static std::string join(std::string_view path, std::string_view key);
    static std::string item(std::string_view path, std::size_t index);

  private:
    Voice _voice;
    std::string _error;
};

}  // namespace zt
