#pragma once
// Builds a map scene: the arena (geometry and MapInfo), the match's HUD, the match component, and then
// the components that need the match component to exist when they are created (the match events first,
// so that their replay of the kept events finds the match's lists and scoreboard). The match layer
// cannot name those components; the caller hands them in.
#include <functional>
#include <vector>

namespace zt {

class Component;
class GameObject;
class OnlineDeathmatchManager;
class Scene;

struct MatchSceneSetup {
    /// Builds the arena: geometry, spawn points, waypoints and the scene's MapInfo.
    std::function<void(Scene&)> arena;
    /// Makes the hold-to-show scoreboard button (a component implementing HeldButton) under `hud`; none:
    /// the scoreboard shows only at the end of the match.
    std::function<Component*(GameObject& hud)> statsButton;
    /// Run in order after the match component was added, each building its own objects.
    std::vector<std::function<void(Scene&)>> afterMatch;
};

/// Builds the scene's objects. Call from inside a scene builder (everything goes live after it returns).
OnlineDeathmatchManager* buildMatchScene(Scene& scene, const MatchSceneSetup& setup);

/// Adds the match HUD under a new screen canvas and wires it into `match`. Also defines the templates
/// of the scoreboard row ("match/stat-row"), the kill line ("match/kill-line") and the join line
/// ("match/join-line").
GameObject* buildMatchHud(OnlineDeathmatchManager& match);

}  // namespace zt
