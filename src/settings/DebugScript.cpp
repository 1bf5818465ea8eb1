/*
 * The first copy created claims the shared instance and applies the run-wide settings; each frame
 * then feeds a sliding window of rates whose mean is displayed.
 */
#include "settings/DebugScript.h"

#include <numeric>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/net/NetClient.h"
#include "platform/ui/Text.h"

namespace zt {

void DebugScript::onCreate() {
    if (instance) {
        GameObject::destroy(gameObject());
        return;
    }
    instance = this;
    GameObject::dontDestroyOnLoad(gameObject());
    Time::mutableCurrent().targetFrameRate(targetFrameRate);
    fpsList.clear();
    if (auto* client = Engine::current().subsystem<net::NetClient>()) client->offlineMode(offlineMode);
}

void DebugScript::onFrame() {
    const float frameSeconds = Time::current().unscaledDeltaTime();
    if (frameSeconds <= 0) return;  // no time passed: no rate to add
    if (fpsList.size() >= fpsWindow) fpsList.pop_front();
    fpsList.push_back(1.0f / frameSeconds);
    // This averages per-frame rates rather than dividing frames by elapsed time: frames of 0.02 s
    // and 0.04 s give (50 + 25) / 2 = 37.5, shown as 37.
    fps = std::accumulate(fpsList.begin(), fpsList.end(), 0.0f) / static_cast<float>(fpsList.size());
    if (ui::Text* text = debugText.get()) text->text("FPS: " + std::to_string(static_cast<int>(fps)));
}

}  // namespace zt
