#pragma once
// The persistent preferences store: string and float values by key, in a JSON file (by default
// <configDir>/prefs.json). Changes are written at the end of the frame in which they were made, and
// always through a temporary file and a rename, so a crash never leaves half a file. A file that cannot
// be read as preferences is moved aside (prefs.json.corrupt, .corrupt-2, ...) with a warning, and the
// game starts from defaults; nothing the user had is deleted.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <variant>

#include "platform/core/Result.h"

namespace zt {

class Prefs {
  public:
    /// Opens (or starts) the store at `file`. An empty path keeps everything in memory.
    explicit Prefs(std::filesystem::path file = {});
    ~Prefs();

    /// The Engine's store.
    static Prefs& global();

    bool hasKey(const std::string& key) const;
    std::string getString(const std::string& key, const std::string& defaultValue = "") const;
    float getFloat(const std::string& key, float defaultValue = 0.0f) const;
    void setString(const std::string& key, std::string value);
    void setFloat(const std::string& key, float value);
    void deleteKey(const std::string& key);
    void deleteAll();

    /// Writes pending changes now. Returns false (and logs why) when the file cannot be written.
    bool save();
    bool dirty() const { return _dirty; }
    const std::filesystem::path& file() const { return _file; }

  private:
    using Value = std::variant<std::string, float>;
    using Values = std::map<std::string, Value>;
    /// The values stored in `file`, or why it cannot be read as preferences. A value of an unknown
    /// type is left out with a warning; the rest of the file still counts.
    static Result<Values> read(const std::filesystem::path& file);
    void load();
    std::filesystem::path _file;
    Values _values;
    bool _dirty = false;
};

}  // namespace zt
