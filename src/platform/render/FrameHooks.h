#pragma once
// Header-only meeting points between the window/renderer and the modules that draw over the 3D frame or
// read raw window events (UI, input). The renderer calls every OverlayPass after the 3D cameras, in
// order; the window hands every SDL event it polls to every WindowEventListener.
#include <SDL.h>

#include <algorithm>
#include <glm/glm.hpp>
#include <vector>

namespace zt {

struct OverlayContext {
    int framebufferWidth = 0;   ///< pixels
    int framebufferHeight = 0;  ///< pixels
    glm::mat4 view{1};          ///< main camera (for world-space canvases); identity when there is none
    glm::mat4 projection{1};
    bool hasMainCamera = false;
};

/// Drawn after the 3D scene with depth test off and alpha blending on; the GL context is current.
class OverlayPass {
  public:
    virtual ~OverlayPass() = default;
    virtual void drawOverlay(const OverlayContext& context) = 0;
    /// Lower orders draw first.
    virtual int overlayOrder() const { return 0; }
};

class WindowEventListener {
  public:
    virtual ~WindowEventListener() = default;
    virtual void onWindowEvent(const SDL_Event& event) = 0;
};

namespace hooks {
inline std::vector<OverlayPass*>& overlayPasses() {
    static std::vector<OverlayPass*> passes;
    return passes;
}
inline void addOverlayPass(OverlayPass* pass) {
    auto& v = overlayPasses();
    if (std::find(v.begin(), v.end(), pass) == v.end()) v.push_back(pass);
    std::stable_sort(v.begin(), v.end(),
                     [](auto* a, auto* b) { return a->overlayOrder() < b->overlayOrder(); });
}
inline void removeOverlayPass(OverlayPass* pass) {
    std::erase(overlayPasses(), pass);
}

inline std::vector<WindowEventListener*>& windowEventListeners() {
    static std::vector<WindowEventListener*> listeners;
    return listeners;
}
inline void addWindowEventListener(WindowEventListener* l) {
    auto& v = windowEventListeners();
    if (std::find(v.begin(), v.end(), l) == v.end()) v.push_back(l);
}
inline void removeWindowEventListener(WindowEventListener* l) {
    std::erase(windowEventListeners(), l);
}
}  // namespace hooks

}  // namespace zt
