#pragma once
// The look settings as the local player reads them: the sensitivity and smoothing that the settings component
// publishes, and its global input pause. Until the settings component publishes the two look values, the
// player uses their documented first-run defaults (the midpoints of their ranges).
#include "settings/SettingsManager.h"

namespace zt::look_settings {

inline constexpr float defaultSensitivity = 0.5f * 0.5f + 2.5f * 0.5f;  // 1.5
inline constexpr float defaultSmooth = 0.01f * 0.5f + 0.2f * 0.5f;      // 0.105

template <typename S = SettingsManager>
float inputSensitivity() {
    if constexpr (requires { S::inputSensitivity; })
        return S::inputSensitivity;
    else
        return defaultSensitivity;
}

template <typename S = SettingsManager>
float inputSmooth() {
    if constexpr (requires { S::inputSmooth; })
        return S::inputSmooth;
    else
        return defaultSmooth;
}

inline bool pauseInput() {
    return SettingsManager::pauseInput;
}

}  // namespace zt::look_settings
