#pragma once
// On-screen diagnostics: caps the frame rate at 30, shows a running average of the frames per second
// over the last 60 frames, carries the connection status line the launcher writes, and can start the
// game in the network service's offline mode. One lives for the whole run; later copies remove
// themselves.
#include <deque>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace zt {

namespace ui {
class Text;
}

class DebugScript : public Component {
  public:
    static constexpr int targetFrameRate = 30;
    static constexpr std::size_t fpsWindow = 60;

    /// Shows "FPS: " and the average.
    Handle<ui::Text> debugText;
    /// The connection status line (written by the launcher).
    Handle<ui::Text> statusText;
    /// The last computed average, in frames per second.
    float fps = 0;
    /// The last frame rates, oldest first; at most 60.
    std::deque<float> fpsList;
    /// Start in the network service's offline mode.
    bool offlineMode = false;
    static inline Handle<DebugScript> instance;

  protected:
    void onCreate() override;
    void onFrame() override;
};

}  // namespace zt
