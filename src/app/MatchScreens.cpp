// The match scene's own screens: the touch controls, the settings overlay and the minimap.
#include <cmath>
#include <cstdio>
#include <string>

#include "app/HiddenAtMatchEnd.h"
#include "app/LobbyScene.h"
#include "app/MatchLayout.h"
#include "app/MinimapViewport.h"
#include "app/ScreenStyle.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/ui/UiSystem.h"
#include "player/FixedButton.h"
#include "player/FixedTouchField.h"
#include "player/FloatingJoystick.h"
#include "player/MobileInputSwitch.h"
#include "settings/SettingsInGameUI.h"
#include "settings/SettingsManager.h"
#include "ui/MiniMapCamera.h"
#include "ui/Radar.h"

namespace zt::app {

namespace {

using ui::TextAnchor;

/// A round-cornered touch button read as state (held, pressed this frame), with its label.
FixedButton* touchButton(GameObject* parent, const std::string& name, const std::string& text,
                         glm::vec2 position, float size, float fontSize) {
    ui::Image* image = ui::createImage(parent, name, style::control, style::disc(true));
    ui::placeAt(image->gameObject(), {1, 0}, position, {size, size});
    style::label(image->gameObject(), "Label", text, fontSize, TextAnchor::middleCenter, {0, 0}, {1, 1},
                 {1, 1, 1, 0.9f});
    return image->gameObject()->addComponent<FixedButton>();
}

/// A slider row of the settings panel: a caption, the slider and the value it stands for.
ui::Slider* settingRow(GameObject* panel, const std::string& caption, float y,
                       std::function<std::string()> value) {
    style::label(panel, caption + " Caption", caption, 46, TextAnchor::middleLeft, {0.07f, y},
                 {0.45f, y + 0.1f});
    ui::Slider* slider = ui::createSlider(panel, caption + " Slider", 0, 1, 0.5f);
    ui::placeAt(slider->gameObject(), {0.5f, y + 0.05f}, {180, 0}, {620, 80});
    ui::Text* shown = style::label(panel, caption + " Value", value(), 44, TextAnchor::middleRight, {0.8f, y},
                                   {0.93f, y + 0.1f});
    Handle<ui::Text> shownHandle(shown);
    slider->onValueChanged.connect([shownHandle, value](float) {
        if (ui::Text* t = shownHandle.get()) t->text(value());
    });
    return slider;
}

std::string twoDecimals(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(v));
    return text;
}

}  // namespace

MobileInputSwitch* buildTouchControls() {
    // Below the match HUD (10): the scoreboard and the end-of-match panel cover the controls.
    GameObject* root = style::canvas("Touch Controls", 5);
    // The walking stick appears wherever the left thumb goes down in the lower left of the screen, below
    // the minimap.
    GameObject* stickArea = ui::createImage(root, "Stick Area", {1, 1, 1, 0})->gameObject();
    auto* areaRect = stickArea->getComponent<ui::RectTransform>();
    areaRect->anchors({0, 0}, {0.42f, 1});
    areaRect->offsetMin({0, 0});
    areaRect->offsetMax({0, -layout::stickAreaTop});
    ui::Image* background = ui::createImage(stickArea, "Background", {1, 1, 1, 0.3f}, style::disc(true));
    ui::placeAt(background->gameObject(), {0, 0}, {0, 0}, {layout::stickSize, layout::stickSize});
    background->raycastTarget(false);
    ui::Image* handle = ui::createImage(background->gameObject(), "Handle", {1, 1, 1, 0.55f}, style::disc());
    ui::placeAt(handle->gameObject(), {0.5f, 0.5f}, {0, 0}, {150, 150});
    handle->raycastTarget(false);
    auto* stick = stickArea->addComponent<FloatingJoystick>();
    stick->background = background->rectTransform();
    stick->handle = handle->rectTransform();
    stick->handleRange = 0.5f;

    GameObject* look = GameObject::create("Look Area", root);
    auto* hub = root->addComponent<MobileInputSwitch>();
    hub->joystick = stick;
    hub->fixedTouchfield = look->addComponent<FixedTouchField>();
    // The right thumb's cluster in an arc about the corner, above the gun's ammunition line and low
    // enough to stay clear of the kill lines in the top right.
    hub->shotButton = touchButton(root, "Fire", "FIRE", {-380, 440}, 280, 54);
    hub->aimButton = touchButton(root, "Aim", "AIM", {-660, 330}, 180, 42);
    hub->jumpButton = touchButton(root, "Jump", "JUMP", {-130, 310}, 180, 38);
    hub->reloadButton = touchButton(root, "Reload", "RELOAD", {-130, 540}, 160, 30);
    hub->changeWeaponButton = touchButton(root, "Switch", "SWITCH", {-650, 570}, 160, 30);
    return hub;
}

SettingsInGameUI* buildSettingsOverlay() {
    // Over the HUD and the controls, under the weapon-selection panel (40).
    GameObject* root = style::canvas("Settings", 35);
    auto* settings = root->addComponent<SettingsInGameUI>();
    Handle<SettingsInGameUI> self(settings);
    const auto toggle = [self] {
        if (SettingsInGameUI* s = self.get()) s->showHideSettings();
    };

    ui::Button* open = style::button(root, "Settings Button", "\u2699", {0, 1}, {100, -190}, {120, 120},
                                     toggle, style::control);
    if (GameObject* text = open->gameObject()->find("Label")) text->getComponent<ui::Text>()->fontSize(72);

    GameObject* panelRoot = ui::createElement(root, "Settings Panel");
    panelRoot->getComponent<ui::RectTransform>()->stretchToParent();
    ui::createPanel(panelRoot, "Backdrop", style::backdrop);
    GameObject* panel = ui::createImage(panelRoot, "Panel", style::panel)->gameObject();
    ui::placeAt(panel, {0.5f, 0.5f}, {0, 0}, {1400, 960});
    style::label(panel, "Title", "Settings", 72, TextAnchor::middleCenter, {0, 0.86f}, {1, 0.98f});
    settings->inputSensitivitySlider = settingRow(
        panel, "Look sensitivity", 0.69f, [] { return twoDecimals(SettingsManager::inputSensitivity); });
    settings->inputSmoothSlider = settingRow(panel, "Look smoothing", 0.55f,
                                             [] { return twoDecimals(SettingsManager::inputSmooth) + " s"; });
    // What the corner map shows: a tap moves on to the next mode (stored at once).
    style::label(panel, "Corner map Caption", "Corner map", 46, TextAnchor::middleLeft, {0.07f, 0.41f},
                 {0.45f, 0.51f});
    ui::Button* mapMode =
        style::button(panel, "Corner map", SettingsManager::minimapModeLabel(SettingsManager::minimapMode),
                      {0.5f, 0.46f}, {320, 0}, {620, 100}, [] {});
    Handle<ui::Text> mapModeText(mapMode->gameObject()->find("Label")->getComponent<ui::Text>());
    mapMode->onClick.connect([mapModeText] {
        using Mode = SettingsManager::MinimapMode;
        const Mode next = SettingsManager::minimapMode == Mode::radarTurning   ? Mode::radarNorthUp
                          : SettingsManager::minimapMode == Mode::radarNorthUp ? Mode::overheadMap
                                                                               : Mode::radarTurning;
        SettingsManager::setMinimapMode(next);
        if (ui::Text* t = mapModeText.get()) t->text(SettingsManager::minimapModeLabel(next));
    });
    // The 3D picture's sharpness against the frame rate; the HUD keeps every pixel either way.
    settings->renderScaleSlider = settingRow(panel, "Render scale", 0.27f, [] {
        return std::to_string(static_cast<int>(std::lround(SettingsManager::renderScale * 100))) + " %";
    });
    style::button(panel, "Resume", "Resume", {0.5f, 0}, {-250, 120}, {420, 130}, toggle, style::accent);
    if (GameObject* text = panel->find("Resume/Label"))
        text->getComponent<ui::Text>()->color(style::accentDark);
    style::button(panel, "Leave", "Leave match", {0.5f, 0}, {250, 120}, {420, 130}, [self] {
        if (SettingsInGameUI* s = self.get()) s->leaveRoom();
    });
    settings->settingsUI = panelRoot;
    return settings;
}

GameObject* buildMinimap() {
    GameObject* object = GameObject::create("Minimap Camera");
    auto* camera = object->addComponent<Camera>();
    camera->depth(10);
    camera->fieldOfView(60);
    camera->clearFlags(CameraClear::color);
    camera->backgroundColor({0.08f, 0.09f, 0.12f, 1});
    camera->cullingMask(MiniMapCamera::shownLayers());
    object->addComponent<MiniMapCamera>();
    // A square in the upper left, below the health bar and the settings and scores buttons, in the units
    // of the touch controls' canvas.
    auto* viewport = object->addComponent<MinimapViewport>();
    viewport->camera = camera;
    if (MobileInputSwitch* hub = World::findObjectOfType<MobileInputSwitch>())
        viewport->canvas = hub->gameObject()->getComponent<ui::Canvas>();
    viewport->topLeft = {layout::margin, layout::minimapTop};
    viewport->side = layout::minimapSide;
    viewport->apply();
    // The map is a view of its own, drawn before the UI: the end-of-match backdrop over the HUD would
    // leave it showing through, live, so the end of the match hides it with the other match controls.
    object->addComponent<HiddenAtMatchEnd>();

    // The radar in the same square, on a canvas of its own in the touch controls' units (it takes no
    // touches); it switches the overhead camera on instead when the settings ask for the map from above.
    GameObject* radarCanvas = style::canvas("Radar Canvas", 6);
    ui::Image* picture = ui::createImage(radarCanvas, "Radar", {1, 1, 1, 1});
    ui::placeAt(
        picture->gameObject(), {0, 1},
        {layout::margin + layout::minimapSide * 0.5f, -(layout::minimapTop + layout::minimapSide * 0.5f)},
        {layout::minimapSide, layout::minimapSide});
    picture->raycastTarget(false);
    auto* radar = picture->gameObject()->addComponent<Radar>();
    radar->image = picture;
    radar->overheadCamera = camera;
    radarCanvas->addComponent<HiddenAtMatchEnd>();
    // The floating labels of fighters keep out of its square, as they do out of the camera's.
    if (ui::UiSystem* uiSystem = ui::UiSystem::current()) uiSystem->addInsetElement(*picture);
    return object;
}

}  // namespace zt::app
