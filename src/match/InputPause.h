#pragma once
// The one global switch that freezes the local player's input, look and movement. The settings layer
// publishes it as SettingsManager::pauseInput; it is stored here so that the match, which writes it,
// does not reach up to that layer.
namespace zt {

struct InputPause {
    static inline bool paused = false;
};

}  // namespace zt
