/*
 * Holds the player's settings as static values and keeps them in step with the stored preferences.
 * The first component to be created becomes the instance and runs init, which reads each entry or
 * falls back to a default; after that the setters change the value in memory and write it through.
 * An entry that cannot be used is logged and left in place, so it survives until the player
 * changes that setting. The render scale is also passed on to the renderer when an engine is
 * running.
 */
#include "settings/SettingsManager.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Prefs.h"
#include "platform/core/Utf8.h"
#include "platform/render/Renderer.h"

namespace zt {

namespace {

/// The stored value under `key` when it is usable; otherwise logs why not and returns `fallback`.
float loadStored(const char* key, const std::array<float, 2>& range, float fallback) {
    Prefs& prefs = Prefs::global();
    // NaN marks an entry that exists but does not read as a number; init checks hasKey first, so a
    // missing entry does not get here. The log then shows the raw text, escaped and shortened, in
    // place of a number.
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

// Deliberately wider than the slider's range: the lower end is not checked beyond being above
// zero, and the upper end may be exceeded tenfold. With an upper end of 5, a stored 50 is accepted
// and 51 is refused. NaN and infinity fail the first test.
bool SettingsManager::usableStoredValue(float value, const std::array<float, 2>& range) {
    return std::isfinite(value) && value > 0.0f && value <= range[1] * 10.0f;
}

// Takes the value as given, without clamping; the slider's mapping keeps it in range.
void SettingsManager::setInputSensitivity(float val) {
    inputSensitivity = val;
    Prefs::global().setFloat(sensitivityKey, val);
    log::debug("settings: {} = {}", sensitivityKey, val);
}

void SettingsManager::setInputSmooth(float val) {
    inputSmooth = val;
    Prefs::global().setFloat(smoothKey, val);
}

// These words are the stored form that init compares against, so changing one would make existing
// entries unknown. A value outside the enumeration ends up as "turning".
const char* SettingsManager::minimapModeName(MinimapMode mode) {
    switch (mode) {
        case MinimapMode::radarNorthUp:
            return "northUp";
        case MinimapMode::overheadMap:
            return "map";
        case MinimapMode::radarTurning:
            break;
    }
    return "turning";
}

// Text for display only; it is not stored, so it can be reworded freely.
const char* SettingsManager::minimapModeLabel(MinimapMode mode) {
    switch (mode) {
        case MinimapMode::radarNorthUp:
            return "Radar, north up";
        case MinimapMode::overheadMap:
            return "Map from above";
        case MinimapMode::radarTurning:
            break;
    }
    return "Radar, turns with you";
}

void SettingsManager::setMinimapMode(MinimapMode mode) {
    minimapMode = mode;
    Prefs::global().setString(minimapKey, minimapModeName(mode));
}

float SettingsManager::defaultRenderScale() {
    return 1.0f;
}

void SettingsManager::setRenderScale(float val, bool store) {
    // The finite check comes first because std::clamp would let NaN through. The clamped value is
    // the one kept, stored and rendered.
    renderScale = std::isfinite(val) ? std::clamp(val, renderScaleRange[0], renderScaleRange[1]) : 1.0f;
    if (store) Prefs::global().setFloat(renderScaleKey, renderScale);
    // Without an engine or renderer the value only stays in renderScale.
    if (Engine::exists())
        if (Renderer* renderer = Engine::current().subsystem<Renderer>()) renderer->renderScale(renderScale);
}

void SettingsManager::init() {
    Prefs& prefs = Prefs::global();
    // A missing entry gets the middle of the range, which is stored at once: 2 to 10 gives 6. An
    // unusable entry gets the default for this run and is not overwritten.
    if (prefs.hasKey(sensitivityKey))
        inputSensitivity = loadStored(sensitivityKey, inputSensitivityRange, defaultInputSensitivity);
    else
        setInputSensitivity(inputSensitivityRange[0] * 0.5f + inputSensitivityRange[1] * 0.5f);
    if (prefs.hasKey(smoothKey))
        inputSmooth = loadStored(smoothKey, inputSmoothRange, defaultInputSmooth);
    else
        setInputSmooth(inputSmoothRange[0] * 0.5f + inputSmoothRange[1] * 0.5f);

    // Set before reading, so an unknown word leaves the turning radar in place.
    minimapMode = MinimapMode::radarTurning;
    if (prefs.hasKey(minimapKey)) {
        const std::string stored = prefs.getString(minimapKey);
        bool known = false;
        for (const MinimapMode mode :
             {MinimapMode::radarTurning, MinimapMode::radarNorthUp, MinimapMode::overheadMap})
            if (stored == minimapModeName(mode)) {
                minimapMode = mode;
                known = true;
            }
        if (!known)
            log::warn(
                "settings: the stored {} \"{}\" is not a mode; showing the turning radar and "
                "keeping the stored entry until the setting is changed",
                minimapKey, stored);
    }
    // Not stored until the player changes it, so that a better default reaches those who never did.
    const float screenDefault = defaultRenderScale();
    // The false also protects an existing entry: one outside the range is clamped for this run but
    // not rewritten.
    setRenderScale(prefs.hasKey(renderScaleKey) ? loadStored(renderScaleKey, renderScaleRange, screenDefault)
                                                : screenDefault,
                   false);
}

void SettingsManager::onCreate() {
    // A later copy removes its whole object and returns before init, so the values in use are not
    // loaded again.
    if (instance) {
        GameObject::destroy(gameObject());
        return;
    }
    instance = this;
    // Keeps the object through scene changes, so the settings are loaded once and not for each
    // scene.
    GameObject::dontDestroyOnLoad(gameObject());
    init();
}

}  // namespace zt
