/*
 * Connects the overlay's sliders to the static values of SettingsManager. On the first enable each
 * slider is placed from the current value and then listened to; from there a drag runs through the
 * matching change method, which turns the slider's 0 to 1 back into the setting's range and calls
 * the setter. SettingsManager must have loaded its values before that first enable, because the
 * sliders are not placed again later. The toggle keeps the panel, the touchable canvases and the
 * input pause in step.
 */
#include "settings/SettingsInGameUI.h"

#include "match/MatchMaster.h"
#include "match/UtilityFun.h"
#include "platform/core/World.h"
#include "platform/ui/Slider.h"
#include "settings/SettingsManager.h"

namespace zt {

namespace {

// Element 0 is the low end and element 1 the high end. Placing and reading a slider must use the
// same pair, or a setting would jump when its slider is touched.
constexpr auto sensitivityRange = SettingsManager::inputSensitivityRange;
constexpr auto smoothRange = SettingsManager::inputSmoothRange;
constexpr auto scaleRange = SettingsManager::renderScaleRange;

}  // namespace

void SettingsInGameUI::onEnable() {
    // Enabling can happen repeatedly; a second pass would connect the sliders twice and hide a
    // panel that is open.
    if (_initialized) return;
    _initialized = true;
    if (GameObject* panel = settingsUI.get()) panel->setActive(false);
    // The callbacks hold a handle and not `this`, so a signal that arrives after the component is
    // gone does nothing.
    Handle<SettingsInGameUI> self(this);
    // Each slider is placed before it is listened to, so the placement does not write the value back.
    if (ui::Slider* slider = inputSensitivitySlider.get()) {
        // The inverse of the mapping in changeInputSensitivity: with a range of 2 to 10, a value
        // of 4 gives (4 - 2) / (10 - 2) = 0.25.
        slider->normalizedValue((SettingsManager::inputSensitivity - sensitivityRange[0]) /
                                (sensitivityRange[1] - sensitivityRange[0]));
        _sensitivityConnection = slider->onValueChanged.connect([self](float) {
            if (SettingsInGameUI* ui = self.get()) ui->changeInputSensitivity();
        });
    }
    if (ui::Slider* slider = inputSmoothSlider.get()) {
        slider->normalizedValue((SettingsManager::inputSmooth - smoothRange[0]) /
                                (smoothRange[1] - smoothRange[0]));
        _smoothConnection = slider->onValueChanged.connect([self](float) {
            if (SettingsInGameUI* ui = self.get()) ui->changeInputSmooth();
        });
    }
    if (ui::Slider* slider = renderScaleSlider.get()) {
        slider->normalizedValue((SettingsManager::renderScale - scaleRange[0]) /
                                (scaleRange[1] - scaleRange[0]));
        _renderScaleConnection = slider->onValueChanged.connect([self](float) {
            if (SettingsInGameUI* ui = self.get()) ui->changeRenderScale();
        });
    }
}

// A slider may be destroyed before this component, so each handle is checked again before
// disconnecting.
void SettingsInGameUI::onDestroy() {
    if (ui::Slider* slider = inputSensitivitySlider.get())
        slider->onValueChanged.disconnect(_sensitivityConnection);
    if (ui::Slider* slider = inputSmoothSlider.get()) slider->onValueChanged.disconnect(_smoothConnection);
    if (ui::Slider* slider = renderScaleSlider.get())
        slider->onValueChanged.disconnect(_renderScaleConnection);
}

// Reads the slider itself and not the signal's argument. For a range of 2 to 10, a position of
// 0.25 stores 2 + 8 * 0.25 = 4. Without a slider the setting stays as it is.
void SettingsInGameUI::changeInputSensitivity() {
    const ui::Slider* slider = inputSensitivitySlider.get();
    if (!slider) return;
    SettingsManager::setInputSensitivity(sensitivityRange[0] + (sensitivityRange[1] - sensitivityRange[0]) *
                                                                   slider->normalizedValue());
}

void SettingsInGameUI::changeInputSmooth() {
    const ui::Slider* slider = inputSmoothSlider.get();
    if (!slider) return;
    SettingsManager::setInputSmooth(smoothRange[0] +
                                    (smoothRange[1] - smoothRange[0]) * slider->normalizedValue());
}

void SettingsInGameUI::changeRenderScale() {
    const ui::Slider* slider = renderScaleSlider.get();
    if (!slider) return;
    SettingsManager::setRenderScale(scaleRange[0] +
                                    (scaleRange[1] - scaleRange[0]) * slider->normalizedValue());
}

void SettingsInGameUI::showHideSettings() {
    GameObject* panel = settingsUI.get();
    if (!panel) return;
    panel->setActive(!panel->activeSelf());
    // Read back after the switch, so the canvases and the pause follow the panel's actual state.
    // Without a panel the method returns earlier and input is never paused.
    const bool shown = panel->activeSelf();
    if (shown)
        UtilityFun::onlyCanvasInteractable(gameObject());
    else
        UtilityFun::allCanvasInteractable();
    SettingsManager::pauseInput = shown;
}

// Does nothing when the scene has no MatchMaster.
void SettingsInGameUI::leaveRoom() {
    if (MatchMaster* master = World::findObjectOfType<MatchMaster>()) master->leaveMatch();
}

}  // namespace zt
