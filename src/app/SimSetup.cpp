/*
 * Turns the command line of `zintar sim` into the settings of one match, in two steps.
 * addSimOptions() binds the options to fields of the caller's SimOptions, which the parser writes
 * later, so that object must outlive the parse. simConfig() is called after parsing and builds the
 * SimConfig from those fields.
 */
#include "app/SimSetup.h"

#include <CLI/CLI.hpp>

#include "app/Command.h"
#include "app/LobbyScene.h"
#include "platform/core/GameObject.h"
#include "player/PlayerAutopilot.h"
#include "player/PlayerTemplate.h"

namespace zt::app {

void addSimOptions(CLI::App& cli, SimOptions& o) {
    cli.footer(
        "The same map and seed play the same match. Your own player fights on Blue, played by an autopilot\n"
        "through the touch controls; --bots-only makes both teams five bots instead.");
    cli.add_option("--map", o.map, "the map")
        ->type_name("1|2")
        ->check(CLI::Range(1, 2))
        ->capture_default_str();
    addSeedOption(cli, o.seed, "the same map and seed play the same match");
    // The check ignores case but does not rewrite the text: `HARD` passes and reaches simConfig()
    // as typed.
    cli.add_option("--skill", o.skill, "the bots' level")
        ->type_name("easy|normal|hard")
        ->check(CLI::IsMember({"easy", "normal", "hard"}, CLI::ignore_case))
        ->capture_default_str();
    cli.add_flag("--json", o.json, "print one JSON object instead of the summary");
    cli.add_flag("--bots-only", o.botsOnly, "five bots a side instead of your autopiloted player on Blue");
    cli.add_option("--tuning", o.tuningFile,
                   "read the bot tuning from FILE instead of content/tuning/bot.json")
        ->type_name("FILE");
    // --literal-perception is the flag's first name, kept for scripts that use it.
    cli.add_flag("--exhaustive-perception,--literal-perception", o.exhaustivePerception,
                 "bots build the full sorted list of enemies in sight at every check (twice when one is "
                 "seen) instead of stopping at the nearest: the same match with more rays, to compare");
}

// `json` is not carried over, since it affects only the printing, which the sim command decides
// from SimOptions itself.
SimConfig SimOptions::simConfig() const {
    SimConfig config;
    config.map = map;
    config.seed = seed;
    // Text that parse() does not recognise falls back to normal instead of failing.
    config.skill = bot_skill::parse(skill).value_or(BotSkill::normal);
    config.exhaustivePerception = exhaustivePerception;
    config.tuningFile = tuningFile;
    if (!botsOnly) {
        config.playerPrefab = definePlayerTemplate();
        // The game's own touch layout, so the autopilot's fingers land on the controls a person uses.
        config.extraMapContent = [](Scene&) {
            // This runs after simConfig() has returned; the lambda captures nothing, so it does
            // not depend on the SimOptions still existing.
            buildTouchControls();
            GameObject::create("Autopilot")->addComponent<PlayerAutopilot>();
        };
    }
    return config;
}

}  // namespace zt::app
