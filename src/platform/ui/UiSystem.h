#pragma once
// The UI service. At the start of each frame, after the input snapshot, it lays out every canvas, hit
// tests each touch of the snapshot and sends the pointer events (down, up, click, drag), then lets the
// selected control read the keyboard. So every pointer notification of a frame arrives before that
// frame's component ticks. As an overlay pass of the renderer it draws the canvases over the 3D frame;
// without a window nothing draws and everything else works the same.
//
// Hit testing: the topmost graphic under the point that is a raycast target, active, below no canvas
// group that lets hits through (blocksRaycasts false), and accepted by every HitTestFilter on it and its
// ancestors. A hit under a non-interactable canvas group is taken but delivers nothing.
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Subsystem.h"
#include "platform/input/Touch.h"
#include "platform/render/FrameHooks.h"
#include "platform/ui/MeshBuilder.h"
#include "platform/ui/PointerEvents.h"

namespace zt {
class Engine;
}

namespace zt::ui {

class Canvas;
class Graphic;
class RectTransform;
class Selectable;
class UiRenderer;

struct UiHit {
    Handle<GameObject> object;
    Handle<Graphic> graphic;
    Handle<Canvas> canvas;
};

class UiSystem : public Subsystem, public OverlayPass {
  public:
    UiSystem();
    ~UiSystem() override;
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    /// The live UI service, or null.
    static UiSystem* current();

    void beginFrame() override;
    void drawOverlay(const OverlayContext& context) override;
    int overlayOrder() const override { return 100; }

    /// Lays out every root canvas now.
    void updateLayout();
    /// Root canvases in drawing order (world canvases, then screen canvases by sorting order).
    std::vector<Canvas*> canvasesInDrawOrder() const;

    /// The topmost graphic accepting a hit at this screen point (pixels, bottom-left origin).
    std::optional<UiHit> raycast(glm::vec2 screenPoint) const;
    /// Every graphic accepting a hit there, topmost first.
    std::vector<UiHit> raycastAll(glm::vec2 screenPoint) const;
    /// A screen point in the element's local space (through the main camera for world canvases).
    /// False when the point's ray misses the element's plane.
    static bool screenPointToLocal(const RectTransform& element, glm::vec2 screenPoint, glm::vec2& local);

    /// The object that took this pointer's down (null when it pressed nothing).
    GameObject* pressTarget(int pointerId) const;
    /// Whether this pointer went down on some UI element (blocking or not).
    bool pointerOverUi(int pointerId) const;
    Selectable* selected() const;
    void select(Selectable* selectable);

    /// Whether a world canvas can be seen from the main camera's position: the game's line-of-sight
    /// test, so that the label of someone behind a wall is not drawn. The depth buffer cannot answer
    /// that by the time the UI draws: later cameras (the first-person arms, the minimap) have cleared
    /// it. Without a test every world canvas in front of the camera draws.
    using SightTest = std::function<bool(const Canvas& canvas, glm::vec3 eye)>;
    const SightTest& worldCanvasSight() const { return _worldCanvasSight; }
    void worldCanvasSight(SightTest value) { _worldCanvasSight = std::move(value); }
    /// The pixel rectangles (x, y, width, height) of the views drawn over part of the main camera's
    /// picture (a minimap), and of the screen elements marked as insets: world canvases never draw over
    /// them.
    static std::vector<glm::vec4> insetViews();
    /// Marks a screen element that stands for such a view (the corner radar): while it is active and
    /// enabled, world canvases keep out of its rectangle as they do out of an inset camera's.
    void addInsetElement(Graphic& element);

    /// Pixels a pointer must travel before a drag begins (for handlers that keep the threshold).
    float dragThreshold() const { return _dragThreshold; }
    void dragThreshold(float value) { _dragThreshold = value; }

    /// Deletes the UI's GPU objects now, while the window's context is still alive (before a window is
    /// closed; they are made again at the next draw).
    void releaseGraphics();

    /// Builds one canvas's triangles (the drawing pass does this; tests inspect it without GL).
    void buildMesh(Canvas& canvas, MeshBuilder& out, float viewportHeight = 0,
                   const glm::mat4& projection = glm::mat4(1), const glm::mat4& view = glm::mat4(1)) const;

  private:
    struct PointerState {
        PointerEventData data;
        bool over = false;
    };
    std::vector<UiHit> hitsAt(glm::vec2 screenPoint, bool firstOnly) const;
    void dispatch(const Touch& touch);
    void release(PointerState& state, bool canceled, GameObject* releasedOver);

    std::unordered_map<int, PointerState> _pointers;
    Handle<Selectable> _selected;
    float _dragThreshold = 10.0f;
    SightTest _worldCanvasSight;
    std::vector<Handle<Graphic>> _insetElements;
    std::unique_ptr<UiRenderer> _renderer;
};

/// Adds the input service (when missing) and the UI service to an engine. Call it after adding the
/// Window service, so events polled in a frame reach that frame.
UiSystem& installUi(Engine& engine);

}  // namespace zt::ui
