#pragma once
// The player's two look settings, what the corner map shows, and the global input pause. The sensitivity (how
// strongly a finger's drag turns the view) and the smoothing (seconds over which a turn is eased in) are
// class-level values that the local player's look reads every frame. They are loaded from the preferences
// store when the first settings object is created, get their defaults (the midpoints of their ranges) on
// first run, and every change is stored at once. One settings object lives for the whole run; later copies
// remove themselves.
//
// The pause flag itself lives in the match layer (InputPause), so that the match, which writes it, does
// not reach up to this layer; it is published here under its usual name.
#include <array>
#include <string>

#include "match/InputPause.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace zt {

class SettingsManager : public Component {
  public:
    static constexpr const char* sensitivityKey = "InputSensitivity";
    static constexpr const char* smoothKey = "InputSmooth";

    /// The one live settings object.
    static inline Handle<SettingsManager> instance;

    /// {minimum, maximum} of inputSensitivity.
    static constexpr std::array<float, 2> inputSensitivityRange{0.5f, 2.5f};
    /// {minimum, maximum} of inputSmooth, in seconds.
    static constexpr std::array<float, 2> inputSmoothRange{0.01f, 0.2f};
    /// The first-run values: the midpoints of the ranges (1.5 and 0.105).
    static constexpr float defaultInputSensitivity =
        inputSensitivityRange[0] * 0.5f + inputSensitivityRange[1] * 0.5f;
    static constexpr float defaultInputSmooth = inputSmoothRange[0] * 0.5f + inputSmoothRange[1] * 0.5f;

    /// Multiplier on the touch-look input.
    static inline float inputSensitivity = defaultInputSensitivity;
    /// Look smoothing time in seconds: with smoothing on, each frame the look turns toward its target by
    /// the fraction frame time / inputSmooth.
    static inline float inputSmooth = defaultInputSmooth;
    /// While true the local player's controls ignore input.
    static inline bool& pauseInput = InputPause::paused;

    /// What the corner map shows: the radar turning with the view (the default), the radar with north
    /// up, or the overhead picture of the arena.
    enum class MinimapMode { radarTurning, radarNorthUp, overheadMap };
    static constexpr const char* minimapKey = "MinimapMode";
    static inline MinimapMode minimapMode = MinimapMode::radarTurning;
    /// Sets the mode and stores its name under "MinimapMode".
    static void setMinimapMode(MinimapMode mode);
    /// The stored names: "turning", "northUp", "map".
    static const char* minimapModeName(MinimapMode mode);
    /// What a player reads on the settings panel.
    static const char* minimapModeLabel(MinimapMode mode);

    /// The 3D picture's size as a fraction of the screen's pixels (the UI always has them all), kept
    /// under "RenderScale" once the player sets it on the settings panel.
    static constexpr const char* renderScaleKey = "RenderScale";
    static constexpr std::array<float, 2> renderScaleRange{0.4f, 1.0f};
    static inline float renderScale = 1.0f;
    /// Every pixel, a phone's page of three pixels a point (2532x1170) too: measured there in the
    /// browser, a smaller 3D picture does not make the frame cheaper (the screen-sized work of the page
    /// dominates; bench/web/phone-bench.mjs), so sharpness is not given away for nothing. A slower GPU
    /// is the player's to trade on the panel.
    static float defaultRenderScale();
    /// Sets the render scale (clamped to its range) for the renderer, and stores it unless `store` is
    /// false (a command-line choice for one run).
    static void setRenderScale(float val, bool store = true);

    /// Sets the sensitivity, stores it under "InputSensitivity" and logs the new value. Not clamped:
    /// the sliders only produce values inside the range.
    static void setInputSensitivity(float val);
    /// Sets the smoothing and stores it under "InputSmooth". Not clamped.
    static void setInputSmooth(float val);
    /// Loads both values from the store, or sets and stores the defaults when a key is missing.
    static void init();

    /// Whether a stored value can drive the look: a finite number above zero and at most ten times the
    /// top of its range. Values outside the range but within that are taken as they are (an older or
    /// hand-edited store); anything else (a damaged entry, zero, which would stop the look or divide the
    /// smoothing by zero) is left in the store untouched and the default is used for the run.
    static bool usableStoredValue(float value, const std::array<float, 2>& range);

  protected:
    void onCreate() override;
};

}  // namespace zt
