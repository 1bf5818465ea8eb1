#pragma once
// Sub-commands of the zintar executable. Each lives in its own file and registers itself with a static
// CommandRegistration: it declares its options on the command line parser and hands back what runs it,
// so adding a command, or an option to one, never touches main.cpp or another command.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace zt::app {

/// Runs a parsed command; its result is the process's exit code.
using CommandRun = std::function<int()>;

struct Command {
    /// The word that selects it (`zintar sim`); "" for the default command (the game itself).
    std::string name;
    /// One line for --help.
    std::string summary;
    /// An option that selects this command when the line has no command word (`zintar --screenshot F`).
    std::string selectingOption;
    /// Declares the command's options on `cli`, bound to state that the returned CommandRun reads once
    /// the whole line has parsed.
    std::function<CommandRun(CLI::App& cli)> define;
};

std::vector<Command>& commands();

struct CommandRegistration {
    explicit CommandRegistration(Command command) { commands().push_back(std::move(command)); }
};

/// A command line read against the registered commands. Either `run` is set (the line is good) or the
/// program ends at once with `exitCode`: 0 after --help, 2 after a refused line, with `text` for
/// stdout (help) or stderr (the one-line reason and the usage).
struct ParsedCommandLine {
    CommandRun run;
    int exitCode = 0;
    std::string text;
    std::shared_ptr<CLI::App> parser;  ///< owns what `run` reads
};

ParsedCommandLine parseCommandLine(const std::vector<std::string>& words);

/// Parses argv, prints what the parse says and runs the chosen command.
int runCommandLine(int argc, char** argv);

// Options several commands share, each checked for its range.
void addSeedOption(CLI::App& cli, uint64_t& seed, const std::string& what);
void addSeedOption(CLI::App& cli, std::optional<uint64_t>& seed, const std::string& what);
void addWindowSizeOptions(CLI::App& cli, int& width, int& height);

}  // namespace zt::app
