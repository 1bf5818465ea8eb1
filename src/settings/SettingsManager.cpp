#include "settings/SettingsManager.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Prefs.h"
#include "platform/core/Utf8.h"

namespace zt {

namespace {

/// The stored value under `key` when it is usable; otherwise logs why not and returns `fallback`.
float loadStored(const char* key, const std::array<float, 2>& range, float fallback) {
    Prefs& prefs = Prefs::global();
    const float stored = prefs.getFloat(key, std::nanf(""));
    if (SettingsManager::usableStoredValue(stored, range)) return stored;
    const std::string shown = std::isnan(stored) ? "\"" + utf8::escapedForLog(prefs.getString(key), 40) + "\""
                                                 : fmt::format("{}", stored);
    log::warn(
        "settings: the stored {} {} cannot be used; using {} for this run and keeping the stored "
        "entry until the setting is changed",
        key, shown, fallback);
    return fallback;
}

}  // namespace

bool SettingsManager::usableStoredValue(float value, const std::array<float, 2>& range) {
    return std::isfinite(value) && value > 0.0f && value <= range[1] * 10.0f;
}

void SettingsManager::setInputSensitivity(float val) {
    inputSensitivity = val;
    Prefs::global().setFloat(sensitivityKey, val);
    log::debug("settings: {} = {}", sensitivityKey, val);
}

void SettingsManager::setInputSmooth(float val) {
    inputSmooth = val;
    Prefs::global().setFloat(smoothKey, val);
}

void SettingsManager::init() {
    Prefs& prefs = Prefs::global();
    if (prefs.hasKey(sensitivityKey))
        inputSensitivity = loadStored(sensitivityKey, inputSensitivityRange, defaultInputSensitivity);
    else
        setInputSensitivity(inputSensitivityRange[0] * 0.5f + inputSensitivityRange[1] * 0.5f);
    if (prefs.hasKey(smoothKey))
        inputSmooth = loadStored(smoothKey, inputSmoothRange, defaultInputSmooth);
    else
        setInputSmooth(inputSmoothRange[0] * 0.5f + inputSmoothRange[1] * 0.5f);
}

void SettingsManager::onCreate() {
    if (instance) {
        GameObject::destroy(gameObject());
        return;
    }
    instance = this;
    GameObject::dontDestroyOnLoad(gameObject());
    init();
}

}  // namespace zt
