#pragma once
// Builders of the game's scenes and screens (see GameScenes.h for what each scene holds).
namespace zt {
class Scene;
class SelectWeaponUI;
class SettingsInGameUI;
class MobileInputSwitch;
class GameObject;
}  // namespace zt

namespace zt::app {

struct GameSceneOptions;

/// The lobby, build index 0.
void buildLobby(Scene& scene, const GameSceneOptions& options);
/// Map scene `buildIndex` (1 or 2).
void buildMap(int buildIndex, Scene& scene, const GameSceneOptions& options);

/// The touch controls: the walking stick on the left, the look area on the right half and the five
/// buttons, on their own canvas with the touch hub.
MobileInputSwitch* buildTouchControls();
/// The in-match settings overlay: its toggle button and the hidden panel.
SettingsInGameUI* buildSettingsOverlay();
/// The weapon-selection panel (it opens as soon as it is enabled) and its reopen button.
SelectWeaponUI* buildWeaponSelection();
/// The minimap: a camera over the local player drawn into a corner of the screen.
GameObject* buildMinimap();

}  // namespace zt::app
