#pragma once
// The in-match settings overlay: a panel with a slider for the look sensitivity and one for the look
// smoothing, the toggle that shows or hides the panel (input is paused while it shows, and only this
// overlay's canvas takes touches), and the control that leaves the match. The sliders work on their
// normalised value, mapped linearly onto each setting's range.
#include "match/MatchInterfaces.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Signal.h"

namespace zt {

namespace ui {
class Slider;
}

class SettingsInGameUI : public Component, public MatchPanel {
  public:
    /// The settings panel.
    Handle<GameObject> settingsUI;
    Handle<ui::Slider> inputSensitivitySlider;
    Handle<ui::Slider> inputSmoothSlider;
    /// The 3D picture's share of the screen's pixels (optional).
    Handle<ui::Slider> renderScaleSlider;

    /// Stores the sensitivity the slider shows.
    void changeInputSensitivity();
    /// Stores the smoothing the slider shows.
    void changeInputSmooth();
    /// Stores and applies the render scale the slider shows.
    void changeRenderScale();
    /// Shows or hides the panel; input is paused exactly while it shows.
    void showHideSettings();
    /// Leaves the match: the scene-change overlay closes, then the room is left.
    void leaveRoom();

  protected:
    void onEnable() override;
    void onDestroy() override;

  private:
    bool _initialized = false;
    ConnectionId _sensitivityConnection = 0;
    ConnectionId _smoothConnection = 0;
    ConnectionId _renderScaleConnection = 0;
};

}  // namespace zt
