#pragma once
// Sub-commands of the zintar executable. Each lives in its own file and registers itself with a static
// CommandRegistration, so adding one never touches main.cpp.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zt::app {

/// Parsed command line: `--name value` and `--flag` options plus positional words.
class Args {
  public:
    Args(int argc, char** argv);
    bool has(const std::string& name) const { return _options.count(name) != 0; }
    std::optional<std::string> get(const std::string& name) const;
    /// Integer option; `fallback` when absent. Throws std::invalid_argument with a clear text when malformed.
    long long getInt(const std::string& name, long long fallback) const;
    const std::vector<std::string>& positional() const { return _positional; }

  private:
    std::map<std::string, std::string> _options;
    std::vector<std::string> _positional;
};

struct Command {
    std::string name;   ///< first positional word that selects it; "" for the default (play)
    std::string usage;  ///< one or more lines for --help
    std::function<int(const Args&)> run;
};

std::vector<Command>& commands();

struct CommandRegistration {
    explicit CommandRegistration(Command command) { commands().push_back(std::move(command)); }
};

}  // namespace zt::app
