#pragma once
// The renderer service. Each frame (the engine's render phase) it draws every enabled camera in order of
// depth: the sky or clear, opaque meshes with their outline hulls, blended meshes back to front, decals
// and particles; then every hooks::overlayPasses() entry (depth test off, alpha blending on, with the
// framebuffer size and the main camera's matrices); then it swaps the window.
//
// Without a window (headless) it draws nothing and makes no GL calls; every component still works.
// Start-up loads the shaders from content/shaders and throws std::runtime_error naming a missing file.
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/Subsystem.h"
#include "platform/render/Image.h"

namespace zt {

class Window;
class Camera;
class MeshRenderer;

struct RenderStats {
    int cameras = 0;
    int drawCalls = 0;
    std::size_t triangles = 0;
    int culled = 0;
};

class Renderer : public Subsystem {
  public:
    /// `window` may be null: a headless renderer that draws nothing.
    explicit Renderer(Window* window);
    ~Renderer() override;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    void render() override;
    /// A scene load starts from the default sky, fog and ambient light (its visuals set its own).
    void sceneUnloading() override;

    bool headless() const { return _window == nullptr; }
    /// The frame drawn by the next render() is copied into `out` before the swap.
    void captureNextFrame(Image* out) { _capture = out; }
    /// Whether render() swaps the window (benchmarks and tests may draw without presenting).
    void swapEachFrame(bool value) { _swap = value; }
    /// Blocks until the GPU has finished the frame (benchmarks).
    void finish();
    const RenderStats& stats() const { return _stats; }

    /// The 3D picture's size as a fraction of the drawable's (0.25 to 1): below 1 the cameras draw into
    /// a smaller offscreen picture that is scaled up to the screen, and the UI is drawn over it at the
    /// screen's own pixels. What a phone's screen of three pixels a point needs to keep its frame rate.
    float renderScale() const { return _renderScale; }
    void renderScale(float value);
    static constexpr float minRenderScale = 0.25f;

    /// The shader programs the renderer loads (content/shaders/<name>.vert and .frag).
    static const std::vector<const char*>& shaderNames();

  private:
    struct Backend;
    void drawCamera(Camera& camera);
    /// Binds the offscreen picture for the cameras (made or resized as needed); false when the cameras
    /// draw straight to the screen.
    bool bindScenePicture(int width, int height);
    /// Scales the offscreen picture up onto the screen.
    void presentScenePicture(int screenWidth, int screenHeight);
    Window* _window = nullptr;
    float _renderScale = 1.0f;
    /// The cameras' viewports are the screen's scaled by this for the frame being drawn.
    float _frameScale = 1.0f;
    std::unique_ptr<Backend> _backend;
    Image* _capture = nullptr;
    bool _swap = true;
    RenderStats _stats;
};

}  // namespace zt
