/*
 * Turns the process's arguments into one chosen command and runs it. parseCommandLine() lets a
 * selecting option claim the whole line, and otherwise offers the named commands as subcommands
 * beside the default one. Each define() binds options to state that the function it returns reads,
 * so that function may be called only after parsing. runCommandLine() then calls it, or prints the
 * help or refusal and returns the exit code.
 */
#include "app/Command.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>

#include "platform/core/Log.h"

namespace zt::app {

std::vector<Command>& commands() {
    // Built on the first call, so a static registration in another source file can add to it
    // whatever order the files are initialised in.
    static std::vector<Command> all;
    return all;
}

namespace {

constexpr const char* program = "zintar";

// Matches the bare word or the `--option=value` form: `--shot` is found in `--shot=a.png` but not
// in `--shots`.
bool mentions(const std::vector<std::string>& words, const std::string& option) {
    for (const std::string& w : words)
        if (w == option || w.rfind(option + "=", 0) == 0) return true;
    return false;
}

/// The command whose selecting option the line carries, if any.
const Command* selectedByOption(const std::vector<std::string>& words) {
    // The first registered match wins when the line carries several selecting options.
    for (const Command& c : commands())
        if (!c.selectingOption.empty() && mentions(words, c.selectingOption)) return &c;
    return nullptr;
}

/// An option of `cli` itself (not of a subcommand) given on the line, or null.
const CLI::Option* givenOwnOption(const CLI::App& cli) {
    for (const CLI::Option* o : cli.get_options())
        if (o->count() > 0) return o;
    return nullptr;
}

std::string rootFooter() {
    std::string text;
    for (const Command& c : commands()) {
        if (c.selectingOption.empty()) continue;
        text += "\n" + std::string(program) + " " + c.selectingOption + " ...: " + c.summary + " (" +
                program + " " + c.selectingOption + " X --help lists its options)";
    }
    return text;
}

/// The help of `cli`, named as typed: "zintar sim", not "sim".
std::string helpOf(const CLI::App& cli) {
    return cli.get_parent() ? cli.help(program) : cli.help();
}

ParsedCommandLine refuse(const std::string& reason, const CLI::App& usage) {
    ParsedCommandLine out;
    // `run` stays empty, which tells runCommandLine() to print. The usage becomes text here, so
    // the parser need not outlive the call.
    out.exitCode = 2;
    out.text = std::string(program) + ": " + reason + "\n\n" + helpOf(usage);
    return out;
}

}  // namespace

ParsedCommandLine parseCommandLine(const std::vector<std::string>& words) {
    ParsedCommandLine out;
    auto root = std::make_shared<CLI::App>("", program);
    out.parser = root;
    // CLI11 reads the arguments from the back.
    std::vector<std::string> reversed(words.rbegin(), words.rend());

    if (const Command* mode = selectedByOption(words)) {
        root->description(mode->summary);
        CommandRun run = mode->define(*root);
        try {
            root->parse(reversed);
        } catch (const CLI::CallForHelp&) {
            // CallForHelp derives from ParseError, so it is caught first, or --help would end as a
            // refusal with code 2.
            out.text = root->help();
            return out;
        } catch (const CLI::ParseError& e) {
            return refuse(e.what(), *root);
        }
        out.run = std::move(run);
        return out;
    }

    CommandRun playRun;
    std::vector<std::pair<CLI::App*, CommandRun>> runs;
    for (const Command& c : commands()) {
        if (!c.selectingOption.empty()) continue;
        if (c.name.empty()) {
            root->description(c.summary);
            playRun = c.define(*root);
        } else {
            CLI::App* sub = root->add_subcommand(c.name, c.summary);
            runs.emplace_back(sub, c.define(*sub));
        }
    }
    // No command word means the default command; two are refused.
    root->require_subcommand(0, 1);
    root->footer(rootFooter());

    try {
        root->parse(reversed);
    } catch (const CLI::CallForHelp&) {
        // Holds the subcommand met on the line, so the help is that of `zintar sim` once `sim` was
        // read, and the root's before that.
        const auto subs = root->get_subcommands();
        out.text = helpOf(subs.empty() ? *root : *subs.front());
        return out;
    } catch (const CLI::ParseError& e) {
        const auto subs = root->get_subcommands();
        return refuse(e.what(), subs.empty() ? *root : *subs.front());
    }
    for (auto& [sub, run] : runs) {
        if (!sub->parsed()) continue;
        // The game's own options belong before no command word: `zintar --headless sim` is a mistake.
        if (const CLI::Option* o = givenOwnOption(*root))
            return refuse(o->get_name() + " is not an option of '" + sub->get_name() + "'", *sub);
        out.run = std::move(run);
        return out;
    }
    if (!playRun) return refuse("no such command", *root);
    out.run = std::move(playRun);
    return out;
}

int runCommandLine(int argc, char** argv) {
    log::readFromEnvironment();
    // Skips the program name; with argc 0 the range is empty instead of starting past its end.
    const std::vector<std::string> words(argv + (argc > 0 ? 1 : 0), argv + argc);
    ParsedCommandLine line = parseCommandLine(words);
    if (!line.run) {
        std::fputs(line.text.c_str(), line.exitCode == 0 ? stdout : stderr);
        return line.exitCode;
    }
    try {
        // `line` has to stay in scope during the run, since its parser keeps alive what `run`
        // reads.
        return line.run();
    } catch (const std::exception& e) {
        log::error("{}", e.what());
        return 1;
    }
}

namespace {

// CLI11 reads "-1" into an unsigned number as its two's complement; a seed is refused instead.
const CLI::Validator notNegative(
    [](std::string& text) {
        // An empty result accepts the text and any other is the error: "7" passes, "-7" does not.
        return !text.empty() && text.front() == '-' ? std::string("must not be negative") : std::string();
    },
    "", "not negative");

}  // namespace

// The default shown in the help is read from `seed` at this call, so the caller sets it
// beforehand.
void addSeedOption(CLI::App& cli, uint64_t& seed, const std::string& what) {
    cli.add_option("--seed", seed, what)->type_name("S")->check(notNegative)->capture_default_str();
}

// `seed` stays empty when the option is absent, so the caller can tell that no seed was asked for.
void addSeedOption(CLI::App& cli, std::optional<uint64_t>& seed, const std::string& what) {
    cli.add_option("--seed", seed, what)->type_name("S")->check(notNegative);
}

// Both ends of each range are allowed: a width of 160 passes, 159 is refused.
void addWindowSizeOptions(CLI::App& cli, int& width, int& height) {
    cli.add_option("--width", width, "window width in pixels")
        ->type_name("W")
        ->check(CLI::Range(160, 16384))
        ->capture_default_str();
    cli.add_option("--height", height, "window height in pixels")
        ->type_name("H")
        ->check(CLI::Range(120, 16384))
        ->capture_default_str();
}

}  // namespace zt::app
