#pragma once
// The game's scenes: the lobby (build index 0) and the two maps (1 and 2), as the executable and the
// end-to-end tests assemble them.
//
// The lobby holds the five globals that live for the whole run (the fighter templates with the
// scene-change overlay and the out-of-game event cache, the weapon catalogue, the settings, the
// diagnostics overlay and the advertising), the launcher and the main menu with its change-nickname
// screen, in front of the lobby backdrop. A map scene holds the arena with its MapInfo, the match
// component with its HUD, the match events, the soundtrack, the hit manager, the touch controls, the
// settings overlay, the minimap and the weapon-selection panel.
#include <filesystem>
#include <functional>
#include <string>

#include "platform/core/Templates.h"
#include "platform/net/NetTransport.h"

namespace zt {
class Scene;
class World;
}  // namespace zt

namespace zt::app {

/// The fighters the match creates: the local player, a bot and the copy of another member's fighter.
struct FighterTemplates {
    TemplateRef player;
    TemplateRef bot;
    TemplateRef copy;
};

/// The advertising account's identifiers (content/ads/placements.json).
struct AdsPlacements {
    std::string bannerID = "zintar-lobby-banner";
    std::string interstitialID = "zintar-lobby-return";
    std::string testDevice;
    /// Reads the file; a missing or malformed file logs why and keeps the defaults.
    static AdsPlacements load(const std::filesystem::path& file);
};

struct GameSceneOptions {
    FighterTemplates fighters;
    AdsPlacements ads;
    /// Meshes, sky and sun, and cameras for a window; off for headless runs, where nothing draws.
    bool visuals = true;
    /// The diagnostics overlay starts the game in the network service's offline mode.
    bool startOffline = false;
    /// Where the lobby connects (see ConnectionSettings.h).
    net::NetSettings connection;
    /// The game's weapon catalogue file.
    std::filesystem::path weaponCatalogue;
    /// A private room to join once the lobby is connected (zintar --room CODE), the first time only.
    std::string roomCode;
    /// Where the game's page is served, for the link a private room's maker shares; empty: no link.
    std::string pageAddress;
    /// Run at the end of every map scene's build, with its build index (tests add probes here).
    std::function<void(Scene&, int)> extraMapContent;
    /// The game's own fighter templates and the shipped ad placements (content/ads/placements.json),
    /// the rest as above.
    static GameSceneOptions standard();
};

/// Registers scenes 0, 1 and 2 with `world`.
void registerGameScenes(World& world, const GameSceneOptions& options);
/// Creates any of the five globals that does not exist yet (the lobby does this; a run that starts on
/// a map calls it first).
void ensureGlobals(const GameSceneOptions& options);
/// Why the game has no weapon catalogue, for the lobby to show; empty while it has one.
const std::string& weaponCatalogueProblem();

}  // namespace zt::app
