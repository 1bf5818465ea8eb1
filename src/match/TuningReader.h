#pragma once
// Reads the values of a tuning file (content/tuning/*.json) over built-in ones. A value sits at the top
// level or in a named group ({"walk": {"runSpeed": 6}}). A value the file leaves out keeps the built-in
// one quietly; a value of the wrong type or outside its range keeps it too, with a log line that names
// the file and the field:
//   bot tuning content/tuning/bot.json: seeAngle = 0 is out of range; keeping 50
// Every line starts with what is read ("bot tuning") and the file, so lines of one file group together.
// Each check gives a Result saying what is wrong with a value; keeping the built-in one and the log line
// are this reader's policy, written once in number() and flag().
#include <filesystem>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Result.h"

namespace zt {

class TuningReader {
  public:
    /// Parses `text`. No text (a file that could not be read: "cannot be read; using the built-in
    /// values") or text that is not a JSON object ("not a JSON object; using the built-in values") is
    /// reported once, and every read then keeps its value. `what` names the kind of tuning ("bot
    /// tuning"), `source` the file.
    TuningReader(std::string_view what, std::string_view source, const Result<std::string>& text);
    TuningReader(std::string_view what, std::string_view source, const std::string& text);
    ~TuningReader();
    TuningReader(const TuningReader&) = delete;
    TuningReader& operator=(const TuningReader&) = delete;

    /// The text of a tuning file, or why there is none ("cannot be read").
    static Result<std::string> readFile(const std::filesystem::path& file);

    /// Reads group.key (group "" for the top level) into `value` when it is a number from `min` to
    /// `max` (above `min` with `exclusiveMin`).
    void number(std::string_view group, std::string_view key, float& value, float min, float max,
                bool exclusiveMin = false);
    /// Reads group.key into `value` when it is true or false.
    void flag(std::string_view group, std::string_view key, bool& value);

    /// A log line in this reader's voice: "<what> <source>: <message>".
    void warn(std::string_view message) const;

  private:
    /// The object holding the group's values; nullptr when the file has no such group (quietly) or it is
    /// not an object (reported once per group).
    const nlohmann::json* group(std::string_view name);
    const nlohmann::json* find(std::string_view group, std::string_view key);
    /// The value at group.key when it is usable, or what is wrong with it ("g.n = 0 is out of range").
    static Result<float> checkNumber(const nlohmann::json& v, const std::string& field, float min, float max,
                                     bool exclusiveMin);
    static Result<bool> checkFlag(const nlohmann::json& v, const std::string& field);

    std::string _what;
    std::string _source;
    std::unique_ptr<nlohmann::json> _root;  // null when the text is not a JSON object
    std::vector<std::string> _reportedGroups;
};

}  // namespace zt
