// A map scene: the arena and its MapInfo, the match component with its HUD, then (in this order, after
// the match component) the match events, the soundtrack, the hit manager, the touch controls, the
// settings overlay, the minimap and, last, the weapon-selection panel, which locks every other canvas
// the moment it opens.
#include "app/GameScenes.h"
#include "app/HiddenAtMatchEnd.h"
#include "app/LobbyScene.h"
#include "app/ScreenStyle.h"
#include "match/ArenaScene.h"
#include "match/ArenaVisuals.h"
#include "match/MapInfo.h"
#include "match/MatchScene.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "player/DamageText.h"
#include "player/FixedButton.h"
#include "settings/MatchSceneParts.h"
#include "weapons/WeaponHitManager.h"

namespace zt::app {

namespace {

void buildArena(int buildIndex, Scene& scene, bool visuals) {
    if (const Result<void> built = buildArenaScene(buildIndex, scene); !built) {
        log::error("{}", built.error());
        return;
    }
    if (!visuals) return;
    ArenaVisuals::attach(scene);
    ArenaVisuals::applyLook(ArenaVisuals::lookForMap(buildIndex));
    // The overview camera shows the map until the local player's own camera takes over.
    if (MapInfo* info = World::findObjectOfType<MapInfo>(); info && info->mapCamera) {
        GameObject* object = info->mapCamera.get();
        auto* camera = object->getComponent<Camera>();
        if (!camera) camera = object->addComponent<Camera>();
        camera->fieldOfView(55);
        camera->farClipPlane(400);
    }
}

/// The hold-to-show scoreboard button, top left below the health bar beside the settings toggle; Tab holds
/// it on a desktop. The end of the match, which shows the scoreboard for good, hides it.
Component* buildStatsButton(GameObject& hud) {
    ui::Image* image = ui::createImage(&hud, "Scores Button", style::control);
    ui::placeAt(image->gameObject(), {0, 1}, {180, -130}, {240, 120}, {0, 1});
    style::label(image->gameObject(), "Label", "Scores", 40, ui::TextAnchor::middleCenter, {0, 0}, {1, 1});
    image->gameObject()->addComponent<HiddenAtMatchEnd>();
    auto* button = image->gameObject()->addComponent<FixedButton>();
    button->key(KeyCode::tab);
    return button;
}

}  // namespace

void buildMap(int buildIndex, Scene& scene, const GameSceneOptions& options) {
    MatchSceneSetup setup;
    const bool visuals = options.visuals;
    setup.arena = [buildIndex, visuals](Scene& s) { buildArena(buildIndex, s, visuals); };
    setup.statsButton = buildStatsButton;
    setup.afterMatch = matchSceneParts();
    setup.afterMatch.push_back([](Scene&) { WeaponHitManager::create(DamageText::defineTemplate()); });
    setup.afterMatch.push_back([](Scene&) { buildTouchControls(); });
    setup.afterMatch.push_back([](Scene&) { buildSettingsOverlay(); });
    setup.afterMatch.push_back([](Scene&) { buildMinimap(); });
    if (options.extraMapContent)
        setup.afterMatch.push_back(
            [extra = options.extraMapContent, buildIndex](Scene& s) { extra(s, buildIndex); });
    setup.afterMatch.push_back([](Scene&) { buildWeaponSelection(); });
    buildMatchScene(scene, setup);
}

}  // namespace zt::app
