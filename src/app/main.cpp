// zintar: the game and its tools. `zintar --help` lists the commands.
#include <cstdio>
#include <exception>

#include "app/Command.h"
#include "platform/core/Log.h"

namespace {

void printHelp() {
    std::puts("zintar - a team-deathmatch shooter\n\nusage:");
    for (const auto& c : zt::app::commands())
        std::printf("%s\n", c.usage.c_str());
    std::puts("  zintar --help                     this text");
}

}  // namespace

int main(int argc, char** argv) {
    const zt::app::Args args(argc, argv);
    if (args.has("help") || args.has("h")) {
        printHelp();
        return 0;
    }
    std::string verb = args.positional().empty() ? "" : args.positional().front();
    // Options that select a whole mode of the program behave like commands.
    if (verb.empty() && args.has("screenshot")) verb = "screenshot";
    for (const auto& c : zt::app::commands()) {
        if (c.name != verb) continue;
        try {
            return c.run(args);
        } catch (const std::exception& e) {
            zt::log::error("{}", e.what());
            return 2;
        }
    }
    zt::log::error("unknown command '{}' (see zintar --help)", verb);
    return 2;
}
